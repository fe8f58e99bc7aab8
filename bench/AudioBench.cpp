// The sound device's mixing and the music refills, on the dummy audio driver
// with the device's own playing held so that only the benchmark mixes.
//   AudioMix10ms: one 10 ms block of output (441 frames) with a digitised
//     sound and music playing; "real_time_share" is the part of real time
//     the mixing takes (the goal: under 0.02 on one core).
//   MusicRefillHalf: one 32768-byte half of a real song rendered and written
//     into the music buffer, as each refill does.
#include "audio/modMusic.h"
#include "platform/modDirectX.h"
#include "platform/modSoundDevice.h"
#include "bench/ShareWareSong.h"
#include "tests/tonemill/ChipTestSupport.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using velmora::bench::ShareWareSong;


// A started device on a hidden window for the benchmark's length.
class Device {
  public:
    Device() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        velmora::DeviceSettings settings;
        settings.width = 320;
        settings.height = 200;
        settings.windowed = true;
        settings.hidden = true;
        velmora::StartDirectX(settings);
        velmora::PauseSoundDevice(true);
    }
    ~Device() { velmora::StopDirectX(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
};

// A second of a digitised-rate tone.
std::vector<std::uint8_t> Tone() {
    std::vector<std::uint8_t> samples(7042);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(128 + ((i / 8) % 2 == 0 ? 60 : -60));
    return samples;
}

void AudioMix10ms(benchmark::State& state) {
    const Device device;
    std::vector<std::uint8_t> half(velmora::MusicHalfBytes);
    for (std::size_t i = 0; i < half.size(); ++i)
        half[i] = static_cast<std::uint8_t>(i * 7);
    velmora::WriteMusicBuffer(0, half);
    velmora::WriteMusicBuffer(velmora::MusicHalfBytes, half);
    velmora::PlayMusicBuffer();
    const int channel = velmora::CreateSoundBuffer({7042, 8}, Tone());
    velmora::SetSoundBufferVolume(channel, -301);
    velmora::SetSoundBufferPan(channel, 2500);
    velmora::PlaySoundBuffer(channel, true);
    std::vector<std::int16_t> out(441 * 2);
    for (auto _ : state) {
        velmora::MixSound(out);
        benchmark::DoNotOptimize(out.data());
    }
    velmora::StopMusicBuffer();
    velmora::ReleaseSoundBuffer(channel);
    // Seconds of mixing per second of output.
    state.counters["real_time_share"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(AudioMix10ms);

void MusicRefillHalf(benchmark::State& state) {
    if (ShareWareSong().size() < 64) {
        state.SkipWithError("shareware data set not found");
        return;
    }
    const Device device;
    velmora::PlaySongBlock(ShareWareSong());
    if (!velmora::MusicPlaying()) {
        state.SkipWithError("libtonemill.so could not be loaded");
        return;
    }
    for (auto _ : state)
        velmora::RefillMusicHalf(0);
    velmora::StopMusic();
}
BENCHMARK(MusicRefillHalf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
