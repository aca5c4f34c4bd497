#ifndef ACCESSIBLECOMBOBOX_H
#define ACCESSIBLECOMBOBOX_H

// A list box of a tool bar has no label beside it, and on Linux Qt names a
// combo box by the value it shows ("DejaVu Sans", "12"): a screen reader
// then reads the value twice and never what the box is for. A combo box
// given an accessible name is read by that name, with its value as value.
namespace accessiblecombobox {

// Installs the factory for the boxes made after it; more calls do nothing.
void install();

} // namespace accessiblecombobox

#endif // ACCESSIBLECOMBOBOX_H
