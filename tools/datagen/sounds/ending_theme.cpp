// The ending theme, D major at 120 BPM: the stage theme's hook come home,
// warm and triumphant, closing on the bVI-bVII-I cadence and a held chord.
#include <utility>

#include "score.h"
#include "tracks.h"

namespace {

constexpr int64_t kBarFrames = 88200;  // a 4/4 bar at 120 BPM
// Seventeen bars, matching the chord chart and the lead at sixteen steps a bar; the harmony's nine
// bars from bar 9 end on the same bar.
constexpr int64_t kBars = 17;          // the last one is the held chord
// Extra time after the last bar, so the held chord, the delay and the reverb can ring out before
// the fade.
constexpr double kTailSeconds = 1.4;

Instrument Lead() {
    Instrument i;
    i.voice = "lead";
    i.wave = Wave::Pulse;
    i.duty = 0.25f;
    i.attack = 0.006f;
    i.decay = 0.25f;
    i.sustain = 0.7f;
    i.release = 0.12f;
    i.gain = 0.2f;
    i.pan = 0.05f;
    i.cutoff = 6000.0f;
    i.vibratoDepth = 0.16f;
    i.vibratoRate = 5.5f;
    i.vibratoDelay = 0.2f;
    i.send = 0.25f;
    i.reverb = 0.6f;
    i.staccato = 0.93f;
    return i;
}

// Built on Lead, so it keeps the lead's envelope, vibrato and staccato; only its tone, level and
// placement differ, and it is panned left against the arp on the right.
Instrument Second() {
    Instrument i = Lead();
    i.voice = "harmony";
    i.duty = 0.125f;
    i.gain = 0.13f;
    i.pan = -0.75f;
    i.cutoff = 4500.0f;
    i.send = 0.3f;
    i.reverb = 0.7f;
    return i;
}

Instrument Horn() {
    Instrument i;
    i.voice = "pad";
    i.wave = Wave::Saw;
    i.attack = 0.05f;
    i.decay = 0.6f;
    i.sustain = 0.75f;
    i.release = 0.5f;
    i.gain = 0.09f;
    i.pan = 0.0f;
    i.cutoff = 2000.0f;
    i.detuneCents = 7.0f;
    i.spread = 0.8f;
    i.send = 0.2f;
    i.reverb = 0.8f;
    i.staccato = 0.96f;
    return i;
}

Instrument Bass() {
    Instrument i;
    i.voice = "bass";
    i.wave = Wave::Triangle;
    i.attack = 0.004f;
    i.decay = 0.2f;
    i.sustain = 0.75f;
    i.release = 0.06f;
    i.gain = 0.3f;
    i.staccato = 0.85f;
    return i;
}

Instrument Arp() {
    Instrument i;
    i.voice = "arp";
    i.wave = Wave::Pulse;
    i.duty = 0.125f;
    i.attack = 0.002f;
    i.decay = 0.08f;
    i.sustain = 0.3f;
    i.release = 0.05f;
    i.gain = 0.15f;
    i.pan = 0.75f;
    i.cutoff = 5000.0f;
    i.send = 0.3f;
    i.reverb = 0.6f;
    i.staccato = 0.6f;
    return i;
}

// Bar 15 splits into Bb and C of eight steps each, and the chart ends on two D bars: the arrival
// and the held chord.
const char* kChords =
    "D | G | Bm | A | D | G | Em7 | A7 |"
    " G | A | Bm | G | Em | A | Bb:8 C:8 | D |"
    " D |";

const char* kLead =
    "D5:3 D5:1 A4:2 D5:2 F#5:4 E5:2 D5:2 | B5:6 A5:2 G5:4 D5:4 |"
    " F#5:3 F#5:1 D5:2 F#5:2 B5:4 A5:2 F#5:2 | E5:12 A4:4 |"
    " D5:3 D5:1 A4:2 D5:2 F#5:4 A5:2 D6:2 | D6:6 B5:2 G5:8 |"
    " E5:4 G5:4 B5:4 D6:4 | C#6:12 A5:4 |"
    " B5:6 A5:2 G5:4 B5:4 | C#6:6 B5:2 A5:8 |"
    " D6:4 C#6:4 B5:4 F#5:4 | G5:6 A5:2 B5:8 |"
    " E6:6 D6:2 B5:8 | C#6:4 D6:4 E6:8 |"
    " F6:4 D6:4 G6:4 E6:4 | F#6:16 | -:12 R:4 |";

// A second voice for the homecoming half, a third or a sixth under the
// tune, from bar 9.
const char* kHarmony =
    "G5:6 F#5:2 D5:4 G5:4 | A5:6 G5:2 E5:8 |"
    " B5:4 A5:4 F#5:4 D5:4 | D5:6 F#5:2 G5:8 |"
    " B5:6 B5:2 G5:8 | A5:4 A5:4 C#6:8 |"
    " D6:4 Bb5:4 E6:4 C6:4 | D6:16 | -:12 R:4 |";

}  // namespace

Track EndingTheme() {
    ResetNoise(0xE4D10E00u);
    const Timeline timeline{kBarFrames, 0};
    // Seventeen bars plus the tail, in frames.
    const int64_t frames = kBarFrames * kBars + static_cast<int64_t>(kTailSeconds * kSampleRate);
    Mix mix(frames);

    const auto chords = ParseChords(kChords);
    // The chart without its two closing D bars: the bass figure and the arp follow these fifteen
    // bars only, so neither plays over the final D bars.
    const auto song =
        ParseChords("D | G | Bm | A | D | G | Em7 | A7 | G | A | Bm | G | Em | A | Bb:8 C:8 |");
    PlayNotes(mix, Lead(), ParseMelody(kLead), timeline);
    // Starts at step 8 * 16 = 128, the first step of bar 9.
    PlayNotes(mix, Second(), ParseMelody(kHarmony, 8 * 16), timeline);
    PlayNotes(mix, Horn(), Pad(chords, 4), timeline);
    // The bass figure changes for the homecoming half, and every fourth bar
    // ends on a walk.
    std::vector<Note> bass = BassLine(song,
                                      Repeat("r..r..o.r.r.o.f.", 3) + "r..r..o.r.f.t.o." +
                                          Repeat("r..r..o.r.r.o.f.", 3) + "r..r..o.r.f.t.o." +
                                          Repeat("r.r..ro.r..r.of.", 3) + "r.r..ro.r.o.f.t." +
                                          Repeat("r.r..ro.r..r.of.", 3),
                                      2);
    // The figure string above is fifteen patterns of sixteen steps, one for each bar of song, with
    // the walks in bars 4, 8 and 12; bars 16 and 17 are held D2 notes starting at step 15 * 16 =
    // 240.
    Append(bass, ParseMelody("D2:16 | D2:16 |", 15 * 16));
    PlayNotes(mix, Bass(), bass, timeline);
    PlayNotes(mix, Arp(), Arpeggio(song, "0124210401242104", 4, 0.8f), timeline);

    std::string kicks, snares, hats, crashes;
    for (int bar = 0; bar < kBars; ++bar) {
        // The held last bar gets only a crash and one kick, with no snare or hats.
        const bool last = bar == kBars - 1;
        crashes +=
            (bar == 0 || bar == 8 || bar == 15 || last) ? "C..............." : "................";
        if (last) {
            kicks += "K...............";
            snares += "................";
            hats += "................";
            continue;
        }
        // Bars 4, 8, 12 and 16 (bar % 4 == 3) get extra kicks, the first three under the bass
        // walks.
        kicks += bar % 4 == 3 ? "K.....k.K...K.k." : "K.....k.K.......";
        // Bar 15, the Bb-C bar, gets its own fill, which takes priority over the every-fourth-bar
        // pattern.
        snares += bar == 14      ? "....S...ttttllll"
                  : bar % 4 == 3 ? "....S.......S.ss"
                                 : "....S.......S...";
        // The hats double up from bar 9, with the homecoming half.
        hats += bar < 8 ? "h.h.h.h.h.h.h.h." : "h.hhh.h.h.hhh.h.";
    }
    PlayDrumPattern(mix, kicks, timeline, 0, 0.5f);
    PlayDrumPattern(mix, snares, timeline, 0, 0.34f);
    PlayDrumPattern(mix, hats, timeline, 0, 0.12f);
    PlayDrumPattern(mix, crashes, timeline, 0, 0.16f);
    // 88200 * 3 / 16 = 16537 frames, three sixteenths: a dotted-eighth echo.
    ApplyDelay(mix, kBarFrames * 3 / 16, 0.3f, 0.35f, 3500.0f);
    ApplyReverb(mix, 1.0, -15.0);

    Track track = TakeFrames(std::move(mix), frames);
    // A 0.6 s fade, which fits inside the 1.4 s tail.
    FadeOutEnd(track, kSampleRate * 3 / 5);
    return track;
}
