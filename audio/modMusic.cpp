#include "audio/modMusic.h"

#include "audio/TonemillLibrary.h"
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "platform/modSoundDevice.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

struct MusicState {
    const AudioSettings* settings = nullptr;
    // The song exactly as converted: it stays unchanged while the library
    // reads it, so a new song is copied in only after StopConversion.
    std::vector<std::uint8_t> SongBlock;
    std::vector<std::uint8_t> sampleArea = std::vector<std::uint8_t>(MusicHalfBytes);
    int CurrentSong = -1;
    bool converting = false;
};

MusicState music;

bool MusicEnabled() {
    return music.settings == nullptr || music.settings->MusicEnabled;
}

// The library trusts the block: its length word must lie within it, and a
// looped song needs a command with a delay or a refill would never end.
bool PlayableSong(const std::vector<std::uint8_t>& block) {
    if (block.size() < 2)
        return false;
    const std::size_t end = static_cast<std::size_t>(block[0] | block[1] << 8);
    if (end > block.size())
        return false;
    for (std::size_t at = 2; at + 3 < end; at += 4)
        if ((block[at + 2] | block[at + 3]) != 0)
            return true;
    return false;
}

void StartSong(std::vector<std::uint8_t> block) {
    if (!PlayableSong(block)) {
        WriteDebugLog("PlaySong: the song holds nothing to play");
        return;
    }
    music.SongBlock = std::move(block);
    if (Tonemill().StartConversion(music.SongBlock.data()) != 0)
        return;
    music.converting = true;
    StopMusicBuffer();
    SetMusicBufferPosition(0);
    RefillMusicHalf(0);
    PlayMusicBuffer();
}

// The start of every song change: false when no song is to start.
bool PrepareSong(const std::string& song, bool start) {
    WriteDebugLog("PlaySong: " + song);
    if (!MusicEnabled())
        return false;
    if (MusicBufferPlaying() || music.converting)
        StopMusic();
    return start && SoundDeviceStarted();
}

} // namespace

void StartMusic(const AudioSettings* settings) {
    music.settings = settings;
}

void PlaySong(int song) {
    if (!PrepareSong(std::to_string(song), song != -1))
        return;
    // The reader ends the program on a chunk the file lacks; a song that
    // cannot be read is only silent.
    const AudioChunkState& audio = AudioChunks();
    const int chunkNumber = audio.FirstMusicChunk + song;
    AudioChunk chunk;
    if (song < 0 || song >= audio.MusicCount || chunkNumber >= audio.AudioChunkCount ||
        audio.AudioOffsets[static_cast<std::size_t>(chunkNumber)] < 0 ||
        !LoadAUDIOTChunk(chunkNumber, chunk))
        return;
    const std::size_t length =
        std::min(chunk.Bytes.size(), static_cast<std::size_t>(std::max(0, chunk.Length)));
    chunk.Bytes.resize(length);
    music.CurrentSong = song;
    StartSong(std::move(chunk.Bytes));
}

void PlaySongBlock(const std::vector<std::uint8_t>& block) {
    if (PrepareSong("a song block", true))
        StartSong(block);
}

void StopMusic() {
    WriteDebugLog("StopMusic");
    StopMusicBuffer();
    if (music.converting) {
        Tonemill().StopConversion();
        music.converting = false;
    }
}

void RefillMusicHalf(int half) {
    if (!music.converting || (half != 0 && half != 1))
        return;
    // The library hands back what it rendered up to the song's end; a song
    // shorter than a half starts again within the same refill.
    std::int32_t filled = 0;
    while (filled < MusicHalfBytes) {
        std::int32_t count = MusicHalfBytes - filled;
        Tonemill().GetNextIMFBuffer(music.sampleArea.data() + filled, &count, 1);
        if (count <= 0)
            break;
        filled += std::min(count, MusicHalfBytes - filled);
    }
    // Whatever the library could not render is silence, not the last song's tail.
    std::fill(music.sampleArea.begin() + filled, music.sampleArea.end(), std::uint8_t{0});
    WriteMusicBuffer(half * MusicHalfBytes, music.sampleArea);
}

void ShutdownMusic() {
    WriteDebugLog("ShutdownMusic");
    if (!SoundDeviceStarted())
        return;
    StopMusic();
}

bool MusicPlaying() {
    return MusicBufferPlaying();
}

int CurrentSong() {
    return music.CurrentSong;
}

} // namespace velmora
