// The warning tone of a form (the goods receipt's unknown reference): a tone of some Hz and
// milliseconds repeated a number of times. The form owns a TonePlayer; the real one plays
// through the sound card without waiting for the sound, tests put in one that records.
#pragma once

#include <QObject>

#include <memory>

class QAudioSink;
class QBuffer;

namespace korban::catalogue {

class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    // Returns at once; a tone still playing is replaced.
    virtual void play(int hertz, int milliseconds, int times) = 0;
};

// Through Qt Multimedia on the default audio output: the whole series is one buffer of 16-bit
// samples played in the background, each tone followed by a short pause so ten tones are
// heard as ten. Without an audio output nothing is heard (and nothing waits).
class AudioTonePlayer : public QObject, public TonePlayer {
    Q_OBJECT
public:
    explicit AudioTonePlayer(QObject* parent = nullptr);
    ~AudioTonePlayer() override;
    void play(int hertz, int milliseconds, int times) override;

private:
    void stop();

    QAudioSink* sink_ = nullptr;
    QBuffer* buffer_ = nullptr;
};

// The samples of a series at `sampleRate`: each tone, then a pause of half its length.
QByteArray ToneSamples(int hertz, int milliseconds, int times, int sampleRate);

}  // namespace korban::catalogue
