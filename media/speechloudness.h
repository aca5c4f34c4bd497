#ifndef SPEECHLOUDNESS_H
#define SPEECHLOUDNESS_H

#include <QVector>

// Loudness as speech is heard: of the band of about 150-4000 Hz, where a
// voice's energy is and a room's rumble, a hum's fundamental and most of a
// hiss are not (fourth order below: 50 Hz hum loses about 38 dB; second
// above), in dB of full scale, of each 10 ms of a 16 kHz mono stream.
class SpeechLoudness
{
public:
    static constexpr int rate = 16000;

    SpeechLoudness();
    // Appends a level to `levels` for each 10 ms completed.
    void add(const float* samples, qsizetype count, QVector<float>* levels);
    // The level below which a frame is quiet: it follows the recording's
    // own noise floor (a fixed level fails on real recordings: a quiet room
    // hums at -60 dB, a lecture hall at -35 dB).
    static float threshold(const QVector<float>& levels);

    struct Section { // one second-order section
        double b0, b1, b2, a1, a2;
        double z1, z2;
    };

private:
    Section sections[3];
    double sum = 0.0;
    int inFrame = 0;
};

#endif // SPEECHLOUDNESS_H
