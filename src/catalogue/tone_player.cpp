/*
 * Builds a series of mono 16-bit tones in memory and plays it in the background on the default
 * audio output. play stops any earlier series, fills a QBuffer from ToneSamples and starts a
 * QAudioSink on it; when the sink reaches the idle state, the lambda detaches both objects and
 * hands them to deleteLater. stop frees them at once and is also run by the destructor, so sink_
 * and buffer_ are either both live or both null.
 */
#include "tone_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace korban::catalogue {

namespace {
constexpr int kSampleRate = 22050;
}

QByteArray ToneSamples(int hertz, int milliseconds, int times, int sampleRate) {
    // Lengths in samples: at 22050 Hz a 200 ms tone is 22050 * 200 / 1000 = 4410 samples, followed
    // by a pause of 2205.
    const int tone = sampleRate * milliseconds / 1000;
    const int pause = tone / 2;
    QByteArray out;
    // Two bytes per sample, for tone and pause alike.
    out.reserve((tone + pause) * times * 2);
    for (int t = 0; t < times; ++t) {
        for (int i = 0; i < tone; ++i) {
            // A few milliseconds of fade at each end keep the tone free of clicks.
            const int edge = std::min({i, tone - 1 - i, sampleRate / 200});
            // The ramp is sampleRate / 200 samples (110 at 22050 Hz, about 5 ms), so fade climbs
            // from 0 to 1 at the start, stays at 1 and falls back to 0 at the end.
            const double fade = static_cast<double>(edge) / (sampleRate / 200);
            // Half of full scale, so the 16-bit value stays within about ±16383.
            const double v = std::sin(2 * std::numbers::pi * hertz * i / sampleRate) * 0.5 * fade;
            const auto sample = static_cast<qint16>(v * 32767);
            char bytes[2];
            qToLittleEndian(sample, bytes);
            out.append(bytes, 2);
        }
        // The pause is silence: zero bytes, two per sample.
        out.append(QByteArray(pause * 2, '\0'));
    }
    return out;
}

AudioTonePlayer::AudioTonePlayer(QObject* parent) : QObject(parent) {}

AudioTonePlayer::~AudioTonePlayer() { stop(); }

void AudioTonePlayer::stop() {
    if (sink_) {
        sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }
    delete buffer_;
    buffer_ = nullptr;
}

void AudioTonePlayer::play(int hertz, int milliseconds, int times) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // With no output device, or no support for this format, play returns with nothing allocated
    // and nothing heard.
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
    buffer_ = new QBuffer;
    buffer_->setData(ToneSamples(hertz, milliseconds, times, kSampleRate));
    buffer_->open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Played to the end: the sink and its samples go at the next turn of the event loop.
        if (state == QAudio::IdleState && sink_) {
            QAudioSink* done = sink_;
            QBuffer* samples = buffer_;
            // Nulled before deletion, so a later stop or play does not stop or delete these
            // objects a second time.
            sink_ = nullptr;
            buffer_ = nullptr;
            done->stop();
            done->deleteLater();
            samples->deleteLater();
        }
    });
    // start returns at once; the samples are played from buffer_ while the event loop runs.
    sink_->start(buffer_);
}

}  // namespace korban::catalogue
