// The title and menu theme, A minor at 100 BPM: the game's hook played
// slowly on a music box over a dark drone, curious and a little ominous.
// It loops as a whole, its end flowing into its start.
#include <utility>

#include "score.h"
#include "tracks.h"

namespace {

constexpr int64_t kBarFrames = 105840;  // a 4/4 bar at 100 BPM
constexpr int64_t kBars = 16;
constexpr double kTailSeconds = 5.0;

Instrument Lead() {
    Instrument i;
    i.voice = "lead";
    i.wave = Wave::Pulse;
    i.duty = 0.125f;
    i.attack = 0.01f;
    i.decay = 0.35f;
    i.sustain = 0.5f;
    i.release = 0.18f;
    i.gain = 0.2f;
    i.pan = 0.05f;
    i.cutoff = 3600.0f;
    i.vibratoDepth = 0.18f;
    i.vibratoRate = 5.0f;
    i.vibratoDelay = 0.25f;
    i.send = 0.38f;
    i.reverb = 0.7f;
    i.staccato = 0.92f;
    return i;
}

Instrument MusicBox() {
    Instrument i;
    i.voice = "arp";
    i.wave = Wave::Triangle;
    i.attack = 0.002f;
    i.decay = 0.12f;
    i.sustain = 0.0f;
    i.release = 0.25f;
    i.gain = 0.18f;
    i.pan = -0.75f;
    i.cutoff = 9000.0f;
    i.send = 0.35f;
    i.reverb = 0.8f;
    i.staccato = 1.0f;
    return i;
}

Instrument Bell() {
    Instrument i;
    i.voice = "answer";
    i.wave = Wave::Triangle;
    i.attack = 0.004f;
    i.decay = 0.25f;
    i.sustain = 0.3f;
    i.release = 0.2f;
    i.gain = 0.17f;
    i.pan = 0.75f;
    i.cutoff = 8000.0f;
    i.send = 0.35f;
    i.reverb = 0.8f;
    i.staccato = 0.9f;
    return i;
}

// A saw through a low-pass that opens well above the fundamental: the
// bass's overtones carry it on small speakers, not its weight.
Instrument Bass() {
    Instrument i;
    i.voice = "bass";
    i.wave = Wave::Saw;
    i.attack = 0.01f;
    i.decay = 0.6f;
    i.sustain = 0.7f;
    i.release = 0.2f;
    i.gain = 0.16f;
    i.cutoff = 1100.0f;
    i.reverb = 0.2f;
    i.staccato = 0.9f;
    return i;
}

Instrument Drone() {
    Instrument i;
    i.voice = "pad";
    i.wave = Wave::Saw;
    i.attack = 0.8f;
    i.decay = 2.0f;
    i.sustain = 0.85f;
    i.release = 0.9f;
    i.gain = 0.07f;
    i.pan = 0.0f;
    i.cutoff = 1200.0f;
    i.detuneCents = 11.0f;
    i.spread = 0.8f;
    i.reverb = 0.6f;
    i.vibratoDepth = 0.05f;
    i.vibratoRate = 0.6f;
    i.vibratoDelay = 0.0f;
    i.send = 0.15f;
    i.staccato = 0.98f;
    return i;
}

const char* kChords =
    "Am | Am | F | F | Dm | Dm | E | E7 |"
    " Am | C/G | F | Dm | Am/E | F | Esus4 | E7 |";

const char* kLead =
    "A4:3 A4:1 E4:2 A4:2 C5:4 B4:2 A4:2 | E5:8 R:4 D5:2 C5:2 |"
    " C5:3 C5:1 A4:2 C5:2 F5:4 E5:2 C5:2 | A5:8 G5:4 F5:4 |"
    " F5:3 F5:1 D5:2 F5:2 A5:4 G5:2 F5:2 | E5:4 F5:4 D5:8 |"
    " G#4:4 B4:4 D5:4 F5:4 | E5:12 R:4 |"
    " A4:3 A4:1 E4:2 A4:2 C5:4 B4:2 A4:2 | G5:8 E5:4 C5:4 |"
    " F5:4 E5:2 D5:2 C5:4 A4:4 | D5:6 E5:2 F5:8 |"
    " E5:4 A5:4 C6:4 B5:4 | A5:8 F5:8 | A5:8 E5:8 | G#5:4 E5:4 D5:4 B4:4 |";

// In the second half a bell answers the tune where it holds a note.
const char* kAnswer =
    "R:16 | R:2 C5:2 D5:2 E5:2 R:8 | R:16 | R:8 A4:2 Bb4:2 A4:2 F4:2 |"
    " R:16 | R:8 C5:2 A4:2 F4:2 A4:2 | R:8 B4:2 A4:2 B4:4 | R:16 |";

}  // namespace

Track OpeningTheme() {
    ResetNoise(0x0BE41A60u);
    const Timeline timeline{kBarFrames, 0};
    const int64_t loopFrames = kBarFrames * kBars;
    Mix mix(loopFrames + static_cast<int64_t>(kTailSeconds * kSampleRate));

    const auto chords = ParseChords(kChords);
    PlayNotes(mix, Lead(), ParseMelody(kLead), timeline);
    PlayNotes(mix, Bell(), ParseMelody(kAnswer, 8 * 16), timeline);
    PlayNotes(mix, MusicBox(), Arpeggio(chords, "0.12.2..0.13.1..", 5, 0.8f), timeline);
    // The bass walks a little more in the second half, and every fourth
    // bar the heartbeat skips.
    PlayNotes(mix, Bass(),
              BassLine(chords,
                       Repeat("r-------r---o-r-", 3) + "r-------o---f-o-" +
                           Repeat("r-------r---o-r-", 3) + "r-------o---f-o-" +
                           Repeat("r-----o-r---f-o-", 3) + "r---o---f---o-t-" +
                           Repeat("r-----o-r---f-o-", 3) + "r---o---f---o-t-",
                       2),
              timeline);
    PlayNotes(mix, Drone(), Pad(chords, 3), timeline);
    // A heartbeat and a ticking clock.
    const std::string kicks = Repeat(Repeat("K..k............", 3) + "K..k......k.k...", kBars / 4);
    const std::string ticks = Repeat(Repeat("..x...x...x...X.", 3) + "..x...x...xxx.X.", kBars / 4);
    const std::string hats = Repeat("................", 8) +
                             Repeat(Repeat("..h...h...h...h.", 3) + "..h...h...h.h.H.", 2);
    PlayDrumPattern(mix, kicks, timeline, 0, 0.4f);
    PlayDrumPattern(mix, ticks, timeline, 0, 0.16f);
    PlayDrumPattern(mix, hats, timeline, 0, 0.08f);
    ApplyDelay(mix, kBarFrames * 3 / 16, 0.42f, 0.35f, 2500.0f);
    ApplyReverb(mix, 1.0, -15.0);
    return FoldLoop(std::move(mix), 0, loopFrames);
}
