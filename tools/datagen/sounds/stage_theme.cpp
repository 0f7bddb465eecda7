// The stage theme, D minor at about 126 BPM: driving and tense, for a
// ceiling that keeps coming down. Its hook (D D A D F E D) is the game's
// tune: the title theme and the ending sing it in other moods.
#include <iterator>
#include <string>

#include "score.h"
#include "tracks.h"

namespace {

constexpr int64_t kBodyBars = 32;
constexpr double kTailSeconds = 4.0;

Instrument Lead() {
    Instrument i;
    i.wave = Wave::Pulse;
    i.duty = 0.25f;
    i.attack = 0.004f;
    i.decay = 0.18f;
    i.sustain = 0.62f;
    i.release = 0.07f;
    i.gain = 0.2f;
    i.pan = 0.08f;
    i.cutoff = 6500.0f;
    i.vibratoDepth = 0.14f;
    i.vibratoRate = 6.0f;
    i.vibratoDelay = 0.16f;
    i.send = 0.22f;
    i.staccato = 0.9f;
    return i;
}

Instrument Harmony() {
    Instrument i = Lead();
    i.duty = 0.125f;
    i.gain = 0.13f;
    i.pan = -0.3f;
    i.cutoff = 4500.0f;
    i.vibratoDepth = 0.1f;
    i.send = 0.3f;
    return i;
}

Instrument Siren() {
    Instrument i;
    i.wave = Wave::Pulse;
    i.duty = 0.5f;
    i.attack = 0.08f;
    i.decay = 0.5f;
    i.sustain = 0.8f;
    i.release = 0.2f;
    i.gain = 0.11f;
    i.pan = -0.15f;
    i.cutoff = 3000.0f;
    i.vibratoDepth = 0.35f;
    i.vibratoRate = 4.5f;
    i.vibratoDelay = 0.05f;
    i.send = 0.3f;
    i.staccato = 0.96f;
    return i;
}

Instrument Bass() {
    Instrument i;
    i.wave = Wave::Pulse;
    i.duty = 0.5f;
    i.attack = 0.003f;
    i.decay = 0.09f;
    i.sustain = 0.55f;
    i.release = 0.03f;
    i.gain = 0.34f;
    i.pan = 0.0f;
    i.cutoff = 1100.0f;
    i.staccato = 0.75f;
    return i;
}

Instrument Arp() {
    Instrument i;
    i.wave = Wave::Pulse;
    i.duty = 0.125f;
    i.attack = 0.002f;
    i.decay = 0.06f;
    i.sustain = 0.25f;
    i.release = 0.04f;
    i.gain = 0.1f;
    i.pan = -0.45f;
    i.cutoff = 5000.0f;
    i.send = 0.3f;
    i.staccato = 0.6f;
    return i;
}

Instrument Pad() {
    Instrument i;
    i.wave = Wave::Saw;
    i.attack = 0.25f;
    i.decay = 1.0f;
    i.sustain = 0.8f;
    i.release = 0.35f;
    i.gain = 0.05f;
    i.pan = 0.3f;
    i.cutoff = 1400.0f;
    i.detuneCents = 9.0f;
    i.send = 0.2f;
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
    " ....S.......S... | s.s.s.s.ssssSSSS |",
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

// One bar of drums: hats, kicks, snares and crashes, by section and bar.
void DrumBar(Section section, int bar, std::string& hats, std::string& kicks, std::string& snares,
             std::string& crashes) {
    const bool last = bar == kSectionBars - 1;
    crashes += bar == 0 && section != Section::C ? "C..............." : "................";
    if (section == Section::C) {
        // Half time for the lament, then a roll that builds back into A.
        hats += bar >= 6 ? "hhHhhhHhhhHhhhHh" : "h...h...h...h...";
        kicks += bar >= 6 ? "K...K...K...K..." : "K.......K.....k.";
        snares += bar == 7   ? "s.s.s.s.ssssSSSS"
                  : bar == 6 ? "....S...s.s.S.s."
                             : "........S.......";
        return;
    }
    hats += section == Section::ASecond ? "hhHhhhHhhhHhhhHo" : "h.H.h.H.h.H.h.H.";
    kicks += section == Section::B && bar % 2 == 1 ? "K...K...K...K.k." : "K...K...K...K...";
    snares += last ? "....S.......SsSS" : "....S.......S...";
}

}  // namespace

Track StageTheme() {
    ResetNoise(0x51A6E001u);
    const Timeline timeline{kStageBarFrames, 0};
    const int64_t tail = static_cast<int64_t>(kTailSeconds * kSampleRate);

    // The intro, rendered on its own and faded in its last moment, so that
    // nothing of it rings on into the loop's first frames.
    Mix intro(kStageLoopStart + tail);
    {
        std::vector<Note> bass =
            BassLine(ParseChords("Dm:16 | Dm:16 |"), "r.r.r.r.r.r.r.r.", 2, 0.8f);
        Append(bass,
               BassLine(ParseChords("Dm:16 | Bb:16 | Gm:16 | A:16 |", 32), "r.rrr.rro.oor.rr", 2));
        PlayNotes(intro, Bass(), bass, timeline);
        PlayNotes(intro, Arp(),
                  Arpeggio(ParseChords("Dm:16 | Bb:16 | Gm:16 | A:16 |", 32), "0.1.2.3.4.3.2.1.", 4,
                           0.8f),
                  timeline);
        PlayNotes(intro, Siren(), ParseMelody(kIntroSiren), timeline);
        PlayNotes(intro, Lead(), ParseMelody(kIntroLead), timeline);
        PlayDrumPattern(intro, kIntroDrums[0], timeline, 0, 0.13f);
        PlayDrumPattern(intro, kIntroDrums[1], timeline, 0, 0.55f);
        PlayDrumPattern(intro, kIntroDrums[2], timeline, 0, 0.38f);
        ApplyDelay(intro, kStageBarFrames * 3 / 16, 0.35f, 0.5f, 3500.0f);
    }
    Track track = TakeFrames(intro, kStageLoopStart);
    FadeOutEnd(track, kSampleRate / 40);

    // The body, rendered with its tail, which is folded back onto its start.
    const int64_t bodyFrames = kStageBarFrames * kBodyBars;
    Mix body(bodyFrames + tail);
    {
        std::vector<Note> bass, arp, pad, lead, harmony, siren;
        std::string hats, kicks, snares, crashes;
        int64_t first = 0;
        for (Section section : kSections) {
            switch (section) {
                case Section::A:
                case Section::ASecond: {
                    const auto chords = ParseChords(kChordsA, first);
                    Append(bass, BassLine(chords, "r.rrr.rro.oor.rr", 2));
                    Append(arp, section == Section::A
                                    ? Arpeggio(chords, "0.1.2.1.3.1.2.1.", 4, 0.7f)
                                    : Arpeggio(chords, "0123432101234321", 4, 0.75f));
                    Append(lead, ParseMelody(kLeadA, first));
                    if (section == Section::ASecond)
                        Append(harmony, ParseMelody(kHarmonyA, first));
                    break;
                }
                case Section::B: {
                    const auto chords = ParseChords(kChordsB, first);
                    Append(bass, BassLine(chords, "r.rrr.rro.oor.rr", 2));
                    Append(arp, Arpeggio(chords, "0123432101234321", 4, 0.8f));
                    Append(pad, Pad(chords, 3, 0.6f));
                    Append(lead, ParseMelody(kLeadB, first));
                    break;
                }
                case Section::C: {
                    const auto chords = ParseChords(kChordsC, first);
                    Append(bass, BassLine(chords, "r.r.r.r.r.r.rro.", 2));
                    Append(arp, Arpeggio(chords, "0.2.1.3.2.4.3.5.", 4, 0.75f));
                    Append(pad, Pad(chords, 3, 1.0f));
                    Append(siren, ParseMelody(kLeadC, first));
                    break;
                }
            }
            for (int bar = 0; bar < kSectionBars; ++bar)
                DrumBar(section, bar, hats, kicks, snares, crashes);
            first += kSectionBars * 16;
        }
        PlayNotes(body, Bass(), bass, timeline);
        PlayNotes(body, Arp(), arp, timeline);
        PlayNotes(body, Pad(), pad, timeline);
        PlayNotes(body, Lead(), lead, timeline);
        PlayNotes(body, Harmony(), harmony, timeline);
        PlayNotes(body, Siren(), siren, timeline);
        PlayDrumPattern(body, hats, timeline, 0, 0.13f);
        PlayDrumPattern(body, kicks, timeline, 0, 0.55f);
        PlayDrumPattern(body, snares, timeline, 0, 0.38f);
        PlayDrumPattern(body, crashes, timeline, 0, 0.16f);
        ApplyDelay(body, kStageBarFrames * 3 / 16, 0.35f, 0.5f, 3500.0f);
    }
    AppendTrack(track, FoldLoop(body, bodyFrames));
    return track;
}
