// The stage theme, D minor at about 126 BPM: driving and tense, for a
// ceiling that keeps coming down. Its hook (D D A D F E D) is the game's
// tune: the title theme and the ending sing it in other moods.
#include <iterator>
#include <string>
#include <utility>

#include "score.h"
#include "tracks.h"

namespace {

constexpr int64_t kBodyBars = 32;
constexpr double kTailSeconds = 4.0;

Instrument Lead() {
    Instrument i;
    i.voice = "lead";
    i.wave = Wave::Pulse;
    i.duty = 0.25f;
    i.attack = 0.004f;
    i.decay = 0.18f;
    i.sustain = 0.62f;
    i.release = 0.07f;
    i.gain = 0.24f;
    i.pan = 0.05f;
    i.cutoff = 6500.0f;
    i.vibratoDepth = 0.14f;
    i.vibratoRate = 6.0f;
    i.vibratoDelay = 0.16f;
    i.send = 0.22f;
    i.reverb = 0.6f;
    i.staccato = 0.9f;
    return i;
}

Instrument Harmony() {
    Instrument i = Lead();
    i.voice = "harmony";
    i.duty = 0.125f;
    i.gain = 0.15f;
    i.pan = -0.75f;
    i.cutoff = 4500.0f;
    i.vibratoDepth = 0.1f;
    i.send = 0.3f;
    i.reverb = 0.7f;
    return i;
}

Instrument Siren() {
    Instrument i;
    i.voice = "siren";
    i.wave = Wave::Pulse;
    i.duty = 0.5f;
    i.attack = 0.08f;
    i.decay = 0.5f;
    i.sustain = 0.8f;
    i.release = 0.2f;
    i.gain = 0.15f;
    i.pan = -0.1f;
    i.cutoff = 3000.0f;
    i.vibratoDepth = 0.35f;
    i.vibratoRate = 4.5f;
    i.vibratoDelay = 0.05f;
    i.send = 0.3f;
    i.reverb = 0.8f;
    i.staccato = 0.96f;
    return i;
}

Instrument Bass() {
    Instrument i;
    i.voice = "bass";
    i.wave = Wave::Pulse;
    i.duty = 0.5f;
    i.attack = 0.003f;
    i.decay = 0.09f;
    i.sustain = 0.55f;
    i.release = 0.03f;
    i.gain = 0.14f;
    i.pan = 0.0f;
    i.cutoff = 1600.0f;
    i.staccato = 0.75f;
    return i;
}

Instrument Arp() {
    Instrument i;
    i.voice = "arp";
    i.wave = Wave::Pulse;
    i.duty = 0.125f;
    i.attack = 0.002f;
    i.decay = 0.06f;
    i.sustain = 0.25f;
    i.release = 0.04f;
    i.gain = 0.24f;
    i.pan = 0.75f;
    i.cutoff = 5000.0f;
    i.send = 0.3f;
    i.reverb = 0.6f;
    i.staccato = 0.6f;
    return i;
}

Instrument Pad() {
    Instrument i;
    i.voice = "pad";
    i.wave = Wave::Saw;
    i.attack = 0.25f;
    i.decay = 1.0f;
    i.sustain = 0.8f;
    i.release = 0.35f;
    i.gain = 0.14f;
    i.pan = 0.0f;
    i.cutoff = 1800.0f;
    i.detuneCents = 9.0f;
    i.spread = 0.8f;
    i.send = 0.2f;
    i.reverb = 0.8f;
    i.staccato = 0.97f;
    return i;
}

// ---- The intro: a ticking pulse, a siren, then the ceiling's chromatic
// fall into the body. -------------------------------------------------------
const char* kIntroSiren = "R:16 | R:16 | A5:16 | Bb5:16 | R:16 | R:16 |";
const char* kIntroLead =
    "R:16 | R:16 | R:16 | R:16 |"
    " D6:2 C#6 C6 B5 Bb5 A5 Ab5 G5 | F5:2 E5 Eb5 D5 C#5:4 E5:2 A5:2 |";
const char* kIntroDrums[] = {
    // closed hats, ticking like a clock, then running
    "h...h...h...h... | h.h.h.h.h.h.h.h. | hhHhhhHhhhHhhhHh | hhHhhhHhhhHhhhHh |"
    " hhHhhhHhhhHhhhHh | hhHhhhHh........ |",
    "................ | K............... | K...k...K...k... | K...k...K...k... |"
    " K...K...K...K... | K.......K.k.K.K. |",
    "................ | ................ | ................ | ............s..s |"
    " ....S.......S... | s.s.s.s.ssssSSSs |",
};

// ---- The body: A (the hook), B (climbing), A again with a second voice,
// then C (a lament over a falling bass) that builds back into A. ----------
const char* kChordsA = "Dm | Bb | C | Dm | Dm | Bb | Gm | A |";
const char* kChordsB = "Gm | Dm | Bb | A | Gm | Dm | Bb:8 C:8 | A7 |";
const char* kChordsC = "Dm | A/C# | Dm/C | G/B | Gm/Bb | Dm/A | E/G# | A |";

const char* kLeadA =
    "D5:3 D5:1 A4:2 D5:2 F5:4 E5:2 D5:2 | F5:3 F5:1 D5:2 F5:2 Bb5:4 A5:2 F5:2 |"
    " G5:4 E5:2 C5:2 E5:2 G5:2 A5:2 G5:2 | F5:6 E5:2 D5:8 |"
    " D5:3 D5:1 A4:2 D5:2 F5:4 E5:2 D5:2 | F5:3 F5:1 D5:2 F5:2 Bb5:4 C6:2 Bb5:2 |"
    " A5:4 G5:2 F5:2 G5:4 Bb5:4 | A5:6 G5:2 F5:2 E5:2 C#5:4 |";
// The hook's second voice, mostly a third or a sixth under it.
const char* kHarmonyA =
    "A4:3 A4:1 F4:2 A4:2 D5:4 C5:2 A4:2 | D5:3 D5:1 Bb4:2 D5:2 F5:4 F5:2 D5:2 |"
    " E5:4 C5:2 G4:2 C5:2 E5:2 F5:2 E5:2 | D5:6 C#5:2 A4:8 |"
    " A4:3 A4:1 F4:2 A4:2 D5:4 C5:2 A4:2 | D5:3 D5:1 Bb4:2 D5:2 F5:4 A5:2 F5:2 |"
    " F5:4 D5:2 D5:2 D5:4 G5:4 | E5:6 E5:2 D5:2 C#5:2 A4:4 |";
const char* kLeadB =
    "R:2 G5:2 Bb5:2 D6:2 C6:2 Bb5:2 A5:2 G5:2 | A5:6 F5:2 D5:8 |"
    " R:2 F5:2 Bb5:2 D6:2 C6:2 Bb5:2 A5:2 Bb5:2 | C#6:6 A5:2 E5:8 |"
    " D6:4 C6:2 Bb5:2 C6:4 D6:4 | F6:4 E6:2 D6:2 A5:8 |"
    " Bb5:4 C6:4 D6:4 E6:4 | E6:2 D6:2 C#6:2 Bb5:2 A5:2 G5:2 F5:2 E5:2 |";
const char* kLeadC =
    "D6:12 A5:4 | C#6:12 A5:4 | C6:12 A5:4 | B5:12 G5:4 | Bb5:12 G5:4 |"
    " A5:12 F5:4 | G#5:12 E5:4 | A5:8 C#6:4 E6:4 |";

enum class Section { A, B, ASecond, C };
constexpr Section kSections[] = {Section::A, Section::B, Section::ASecond, Section::C};
constexpr int64_t kSectionBars = 8;
static_assert(kBodyBars == kSectionBars * std::size(kSections));

// The level of each section: the hook, a lift for the climb, the fullest
// for the hook with its second voice, and a quiet lament whose last two
// bars build back into the loop's return.
float SectionLevel(Section section, int bar) {
    switch (section) {
        case Section::A:
            return 0.85f;
        case Section::B:
            return 0.95f;
        case Section::ASecond:
            return 1.05f;
        case Section::C:
            return bar < 6 ? 0.7f : bar == 6 ? 0.8f : 0.92f;
    }
    return 1.0f;
}

// The intro grows bar by bar into the body.
float IntroLevel(int bar) { return 0.7f + 0.04f * static_cast<float>(bar); }

// Bass patterns, four bars each: three bars of the section's own figure
// and a fill in the fourth.
const char* BassPattern(Section section) {
    switch (section) {
        case Section::A:
            return "r.rrr.rro.oor.rr"
                   "r.rrr.rro.oor.rr"
                   "r.rrr.rro.oor.rr"
                   "r.rrr.rro.f.t.o.";
        case Section::B:
            return "r.ro.rf.r.ro.fo."
                   "r.ro.rf.r.ro.fo."
                   "r.ro.rf.r.ro.fo."
                   "r.ro.rf.rofotor.";
        case Section::ASecond:
            return "rrorrfrorrorfror"
                   "rrorrfrorrorfror"
                   "rrorrfrorrorfror"
                   "rrorrfror.o.f.t.";
        case Section::C:
            return "r---r.r.r---r.o."
                   "r---r.r.r---r.o."
                   "r---r.r.r---r.o."
                   "r---r.r.r.r.rro.";
    }
    return "";
}

// One bar of drums: hats, kicks, snares (toms too) and crashes, by
// section and bar, with a fill every fourth bar.
void DrumBar(Section section, int bar, std::string& hats, std::string& kicks, std::string& snares,
             std::string& crashes) {
    const bool fill = bar % 4 == 3;
    const bool last = bar == kSectionBars - 1;
    crashes += bar == 0 && section != Section::C ? "C..............." : "................";
    switch (section) {
        case Section::C:
            // Half time for the lament, then a roll that builds back into A.
            hats += bar >= 6 ? "hhHhhhHhhhHhhhHh" : "h...h...h...h...";
            kicks += bar >= 6 ? "K...K...K...K..." : "K.......K.....k.";
            snares += bar == 7   ? "s.s.s.s.ssssSSSS"
                      : bar == 6 ? "....S...s.s.S.s."
                      : fill     ? "........S...l.tt"
                                 : "........S.......";
            return;
        case Section::A:
            hats += fill ? "h.H.h.H.h.H....." : "h.H.h.H.h.H.h.H.";
            kicks += "K...K...K...K...";
            snares += last ? "....S...tttlllSS" : fill ? "....S.......SsSs" : "....S.......S...";
            return;
        case Section::B:
            hats += fill ? "hhHhhhHhhhHh...." : "h.Hhh.Hhh.Hhh.Hh";
            kicks += bar % 2 == 1 ? "K..kK...K..kK.k." : "K..kK...K...K...";
            snares += last ? "....S...sSsStTlL" : fill ? "....S..s....SsSs" : "....S..s....S...";
            return;
        case Section::ASecond:
            hats += fill ? "hhHhhhHhhhHh.o.o" : "hhHhhhHhhhHhhhHo";
            kicks += "K...K..kK...K.k.";
            snares += last ? "....S...SsSsttll" : fill ? "....S.......S.sS" : "....S.......S..s";
            return;
    }
}

}  // namespace

Track StageTheme() {
    ResetNoise(0x51A6E001u);
    const Timeline timeline{kStageBarFrames, 0};
    const int64_t tail = static_cast<int64_t>(kTailSeconds * kSampleRate);
    const int64_t bodyFrames = kStageBarFrames * kBodyBars;
    constexpr int64_t kBodyStep = kStageIntroBars * 16;

    // The intro and the body in one mix: the intro rings on into the
    // body's first bar as it would on stage, and what rings on past the
    // body's end is folded back onto its start, where the loop returns.
    Mix mix(kStageLoopStart + bodyFrames + tail);
    std::vector<Note> bass, arp, pad, lead, harmony, siren;

    // ---- The intro.
    Append(bass, BassLine(ParseChords("Dm:16 | Dm:16 |"), "r.r.r.r.r.r.r.r.", 2, 0.8f));
    Append(bass, BassLine(ParseChords("Dm:16 | Bb:16 | Gm:16 | A:16 |", 32),
                          "r.rrr.rro.oor.rr"
                          "r.rrr.rro.oor.rr"
                          "r.rrr.rro.oor.rr"
                          "r.rrr.rro.f.t.o.",
                          2));
    Append(arp, Arpeggio(ParseChords("Dm:16 | Bb:16 | Gm:16 | A:16 |", 32), "0.1.2.3.4.3.2.1.", 4,
                         0.8f));
    Append(siren, ParseMelody(kIntroSiren));
    Append(lead, ParseMelody(kIntroLead));
    for (std::vector<Note>* notes : {&bass, &arp, &siren, &lead}) {
        for (Note& note : *notes)
            note.velocity *= IntroLevel(static_cast<int>(note.step / 16));
    }
    for (int d = 0; d < 3; ++d) {
        const float velocity[] = {0.13f, 0.45f, 0.38f};
        // Bar by bar, so that the drums grow with the rest.
        std::string bars = kIntroDrums[d];
        std::erase(bars, ' ');
        std::erase(bars, '|');
        for (int bar = 0; bar < kStageIntroBars; ++bar)
            PlayDrumPattern(mix, bars.substr(static_cast<size_t>(bar) * 16, 16), timeline, bar * 16,
                            velocity[d] * IntroLevel(bar));
    }

    // ---- The body.
    int64_t first = kBodyStep;
    for (Section section : kSections) {
        const size_t bassFrom = bass.size(), arpFrom = arp.size(), padFrom = pad.size(),
                     leadFrom = lead.size(), harmonyFrom = harmony.size(), sirenFrom = siren.size();
        switch (section) {
            case Section::A:
            case Section::ASecond: {
                const auto chords = ParseChords(kChordsA, first);
                Append(bass, BassLine(chords, BassPattern(section), 2));
                Append(arp, section == Section::A ? Arpeggio(chords, "0.1.2.1.3.1.2.1.", 4, 0.7f)
                                                  : Arpeggio(chords, "0123432101234321", 4, 0.75f));
                Append(lead, ParseMelody(kLeadA, first));
                if (section == Section::ASecond) {
                    Append(harmony, ParseMelody(kHarmonyA, first));
                    Append(pad, Pad(chords, 3, 0.4f));
                }
                break;
            }
            case Section::B: {
                const auto chords = ParseChords(kChordsB, first);
                Append(bass, BassLine(chords, BassPattern(section), 2));
                Append(arp, Arpeggio(chords, "01.23.4.3210.12.", 4, 0.8f));
                Append(pad, Pad(chords, 3, 0.6f));
                Append(lead, ParseMelody(kLeadB, first));
                break;
            }
            case Section::C: {
                const auto chords = ParseChords(kChordsC, first);
                Append(bass, BassLine(chords, BassPattern(section), 2));
                Append(arp, Arpeggio(chords, "0.2.1.3.2.4.3.5.", 4, 0.75f));
                Append(pad, Pad(chords, 3, 1.0f));
                Append(siren, ParseMelody(kLeadC, first));
                break;
            }
        }
        // Levels bar by bar, so the lament can build into the return.
        const std::pair<std::vector<Note>*, size_t> parts[] = {
            {&bass, bassFrom}, {&arp, arpFrom},         {&pad, padFrom},
            {&lead, leadFrom}, {&harmony, harmonyFrom}, {&siren, sirenFrom}};
        for (auto [notes, from] : parts) {
            for (size_t i = from; i < notes->size(); ++i)
                (*notes)[i].velocity *=
                    SectionLevel(section, static_cast<int>(((*notes)[i].step - first) / 16));
        }
        for (int bar = 0; bar < kSectionBars; ++bar) {
            std::string hats, kicks, snares, crashes;
            DrumBar(section, bar, hats, kicks, snares, crashes);
            const int64_t step = first + bar * 16;
            const float level = SectionLevel(section, bar);
            PlayDrumPattern(mix, hats, timeline, step, 0.13f * level);
            PlayDrumPattern(mix, kicks, timeline, step, 0.45f * level);
            PlayDrumPattern(mix, snares, timeline, step, 0.38f * level);
            PlayDrumPattern(mix, crashes, timeline, step, 0.16f * level);
        }
        first += kSectionBars * 16;
    }
    PlayNotes(mix, Bass(), bass, timeline);
    PlayNotes(mix, Arp(), arp, timeline);
    PlayNotes(mix, Pad(), pad, timeline);
    PlayNotes(mix, Lead(), lead, timeline);
    PlayNotes(mix, Harmony(), harmony, timeline);
    PlayNotes(mix, Siren(), siren, timeline);
    ApplyDelay(mix, kStageBarFrames * 3 / 16, 0.35f, 0.5f, 3500.0f);
    ApplyReverb(mix, 1.0, -12.0);
    return FoldLoop(std::move(mix), kStageLoopStart, kStageLoopStart + bodyFrames);
}
