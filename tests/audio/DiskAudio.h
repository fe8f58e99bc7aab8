// SDL's disk audio driver for a test: while an instance lives, a sound device
// that starts writes its output (16-bit stereo at 44100 Hz, interleaved, as
// the device opens it) to a file, paced like a real device. The file is
// complete once the device has stopped.
#pragma once

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

class DiskAudio {
  public:
    DiskAudio() : path_(folder_ / "audio.raw") {
        Save("SDL_AUDIODRIVER", driver_);
        Save("SDL_DISKAUDIOFILE", file_);
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    ~DiskAudio() {
        Restore("SDL_AUDIODRIVER", driver_);
        Restore("SDL_DISKAUDIOFILE", file_);
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // The left and right samples written so far.
    struct Output {
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> right;
    };
    Output Read() const {
        std::ifstream in(path_, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        Output out;
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            out.left.push_back(
                static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                          static_cast<std::uint8_t>(bytes[i + 1]) << 8));
            out.right.push_back(
                static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i + 2]) |
                                          static_cast<std::uint8_t>(bytes[i + 3]) << 8));
        }
        return out;
    }

    // Calls pump (the game thread's event processing) every few
    // milliseconds for the given stretch of real time.
    static void RunFor(int milliseconds, const std::function<void()>& pump) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    // Pumps until done() holds, then 150 ms more so that the driver has
    // written what was mixed; at most maxMilliseconds. True when done() held.
    static bool RunUntil(const std::function<bool()>& done, const std::function<void()>& pump,
                         int maxMilliseconds = 8000) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        RunFor(150, pump);
        return true;
    }

  private:
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* value = std::getenv(name))
            slot = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }

    TempDir folder_;
    std::string path_;
    std::optional<std::string> driver_;
    std::optional<std::string> file_;
};

// The index of the first non-zero sample from start, or the size.
inline std::size_t FirstSound(const std::vector<std::int16_t>& samples, std::size_t start = 0) {
    while (start < samples.size() && samples[start] == 0)
        ++start;
    return start;
}

// The index of the first sample from start louder than a whisper, or the size.
inline std::size_t FirstLoud(const std::vector<std::int16_t>& samples, std::size_t start = 0) {
    while (start < samples.size() && std::abs(samples[start]) <= 64)
        ++start;
    return start;
}

// How closely heard samples follow an expected rendering, by 10 ms windows:
// a gap, a repeated or stale stretch or a jump shows as a window whose
// difference is a large part of its signal.
struct Likeness {
    std::size_t lag = 0;      // heard index of expected sample 0
    double correlation = 0.0; // of the samples over the whole stretch
    double worstWindow = 0.0; // largest RMS difference / RMS expected of a window
    std::size_t worstAt = 0;  // that window's first expected sample
};

inline constexpr std::size_t kWindow = 441;

inline Likeness Compare(const std::vector<std::int16_t>& heard, std::size_t lag,
                        const std::vector<std::int16_t>& expected, std::size_t samples) {
    Likeness like;
    like.lag = lag;
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::size_t w = 0; w + kWindow <= samples; w += kWindow) {
        double diff = 0.0, signal = 0.0;
        for (std::size_t i = w; i < w + kWindow; ++i) {
            const double x = heard[lag + i];
            const double y = expected[i];
            xy += x * y;
            xx += x * x;
            yy += y * y;
            diff += (x - y) * (x - y);
            signal += y * y;
        }
        // A quiet window is judged against a floor, not its own near-silence.
        const double ratio = std::sqrt(diff / std::max(signal, kWindow * 200.0 * 200.0));
        if (ratio > like.worstWindow) {
            like.worstWindow = ratio;
            like.worstAt = w;
        }
    }
    like.correlation = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    return like;
}

// The best-correlated placement of expected in heard within `search`
// samples either side of `around`.
inline Likeness BestMatch(const std::vector<std::int16_t>& heard, std::size_t around,
                          const std::vector<std::int16_t>& expected, std::size_t samples,
                          std::size_t search = 64) {
    Likeness best;
    best.correlation = -2.0;
    const std::size_t from = around > search ? around - search : 0;
    for (std::size_t lag = from; lag <= around + search && lag + samples <= heard.size(); ++lag) {
        const Likeness like = Compare(heard, lag, expected, samples);
        if (like.correlation > best.correlation)
            best = like;
    }
    return best;
}

// The loudness (RMS) of each 10 ms window.
inline std::vector<double> Envelope(const std::vector<std::int16_t>& samples, std::size_t from,
                                    std::size_t count) {
    std::vector<double> rms;
    for (std::size_t w = from; w + kWindow <= from + count && w + kWindow <= samples.size();
         w += kWindow) {
        double sum = 0.0;
        for (std::size_t i = w; i < w + kWindow; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        rms.push_back(std::sqrt(sum / kWindow));
    }
    return rms;
}

// How closely the loudness of heard follows that of expected, window by
// window. The FM chip carries its operators' phases from one conversion into
// the next, so two renderings of the same song sound alike without being
// alike sample by sample; their loudness over time is what must agree.
struct EnvelopeLikeness {
    std::size_t lag = 0;
    double correlation = -2.0; // of the two loudness curves
    double worstFactor = 0.0;  // largest loud/quiet ratio of a window where either is audible
    std::size_t worstAt = 0;
};

inline EnvelopeLikeness CompareEnvelopes(const std::vector<std::int16_t>& heard, std::size_t around,
                                         const std::vector<std::int16_t>& expected,
                                         std::size_t samples, std::size_t search = 256) {
    const std::vector<double> want = Envelope(expected, 0, samples);
    EnvelopeLikeness best;
    const std::size_t from = around > search ? around - search : 0;
    for (std::size_t lag = from; lag <= around + search && lag + samples <= heard.size();
         lag += 7) {
        const std::vector<double> got = Envelope(heard, lag, samples);
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t w = 0; w < want.size(); ++w) {
            xy += got[w] * want[w];
            xx += got[w] * got[w];
            yy += want[w] * want[w];
        }
        const double r = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (r <= best.correlation)
            continue;
        best = {lag, r, 0.0, 0};
        for (std::size_t w = 0; w < want.size(); ++w) {
            const double loud = std::max(got[w], want[w]);
            const double quiet = std::max(std::min(got[w], want[w]), 1.0);
            if (loud > 150.0 && loud / quiet > best.worstFactor) {
                best.worstFactor = loud / quiet;
                best.worstAt = w * kWindow;
            }
        }
    }
    return best;
}

// Digitised samples (unsigned 8-bit at 7042 Hz) at the mix rate by linear
// interpolation, scaled by gain: close enough to any decent resampler to
// correlate with what the device played.
inline std::vector<double> Upsampled(const std::vector<std::uint8_t>& samples, double gain) {
    const std::size_t frames = samples.size() * 44100 / 7042;
    std::vector<double> out(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) * 7042.0 / 44100.0;
        const std::size_t i = std::min(static_cast<std::size_t>(t), samples.size() - 1);
        const std::size_t j = std::min(i + 1, samples.size() - 1);
        const double f = t - static_cast<double>(i);
        out[k] = gain * 256.0 * ((samples[i] - 128.0) * (1.0 - f) + (samples[j] - 128.0) * f);
    }
    return out;
}

// Where in heard a sound is most alike (normalised correlation), searched
// over the whole of heard, and how alike. Music playing under the sound
// lowers the likeness but does not move it.
struct Found {
    std::size_t at = 0;
    double correlation = 0.0;
};

inline Found FindSound(const std::vector<double>& heard, const std::vector<double>& sound,
                       std::size_t step = 1) {
    Found best;
    double ss = 0.0;
    for (const double v : sound)
        ss += v * v;
    for (std::size_t lag = 0; lag + sound.size() <= heard.size(); lag += step) {
        double xy = 0.0, xx = 0.0;
        for (std::size_t k = 0; k < sound.size(); ++k) {
            xy += heard[lag + k] * sound[k];
            xx += heard[lag + k] * heard[lag + k];
        }
        const double r = xx > 0.0 && ss > 0.0 ? xy / std::sqrt(xx * ss) : 0.0;
        if (r > best.correlation)
            best = {lag, r};
    }
    return best;
}

} // namespace velmora::test
