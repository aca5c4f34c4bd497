#ifndef ACCESSIBLECONTROLS_H
#define ACCESSIBLECONTROLS_H

// What screen readers are told of the player's own painted controls, which
// Qt cannot see inside: the button strip as a tool bar of its seventeen
// controls (buttons; the volume and the speed with their values), the
// position bar and the waveform with theirs, the idle screen as its Open
// button, and the notes over the picture as alerts, which are read out
// when they appear.
namespace accessiblecontrols {

// Installs the factory that gives those widgets their interfaces; once is
// enough, more calls do nothing.
void install();

} // namespace accessiblecontrols

#endif // ACCESSIBLECONTROLS_H
