/*
 * Parses the header's text notation into notes and chords, spells bass lines and arpeggios from
 * chords through per-sixteenth patterns, and plays drum patterns straight into a mix. Positions
 * are steps of a sixteenth counted from a caller-given first step. Melodies and chords move a
 * running step on by each token's length and check each bar line against multiples of 16 from that
 * start. Spell walks every step from the first chord to the end of the last, reading the pattern
 * cyclically and turning each character into a pitch through a lambda supplied by the caller.
 * Every parse error goes through Fail, which throws std::runtime_error naming the token or text.
 */
#include "score.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// Stream extraction skips any run of spaces or newlines, so no token is ever empty and empty text
// yields no tokens.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::istringstream stream(text);
    std::string token;
    while (stream >> token)
        tokens.push_back(token);
    return tokens;
}

[[noreturn]] void Fail(const std::string& what, const std::string& token) {
    throw std::runtime_error(what + ": \"" + token + "\"");
}

// Reads a letter name with its sharps or flats at text[at]; returns its
// pitch class and moves at past it.
int ReadPitchClass(const std::string& text, size_t& at) {
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (at >= text.size() || text[at] < 'A' || text[at] > 'G')
        Fail("no note name", text);
    int pitchClass = kLetters[text[at] - 'A'];
    ++at;
    // Only a lower-case 'b' after the letter counts as a flat, so "Bb4" reads B, one flat, and
    // stops at the digit for the caller.
    while (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        pitchClass += text[at] == '#' ? 1 : -1;
        ++at;
    }
    // Adding 12 before the modulo keeps flats below C in range: "Cb" gives 0 - 1 = -1, and (-1 +
    // 12) % 12 = 11.
    return (pitchClass + 12) % 12;
}

// A token ending at at reuses the previous length, so "C4" after "A4:2" lasts 2. Otherwise ':'
// must be followed by digits alone: "C4:" gives 0 and "C4:3x" stops early, and both fail.
int64_t ReadLength(const std::string& token, size_t at, int64_t previous) {
    if (at >= token.size())
        return previous;
    if (token[at] != ':')
        Fail("expected ':' before the length", token);
    char* end = nullptr;
    long value = std::strtol(token.c_str() + at + 1, &end, 10);
    if (*end != '\0' || value <= 0)
        Fail("bad length", token);
    return value;
}

// Offsets are measured from firstStep, so a melody placed at step 128 must meet its bar lines at
// 128, 144 and so on.
void CheckBar(int64_t step, int64_t firstStep, const std::string& context) {
    if ((step - firstStep) % 16 != 0) {
        Fail("bar line inside a bar, " + std::to_string((step - firstStep) % 16) +
                 " sixteenths into it, after step " + std::to_string(step - firstStep),
             context);
    }
}

// Which chord sounds at the step, or null.
const Chord* ChordAt(const std::vector<Chord>& chords, int64_t step) {
    // A linear scan over half-open spans; a step in a gap between chords, or past the last one,
    // gives null.
    for (const Chord& chord : chords) {
        if (step >= chord.step && step < chord.step + chord.length)
            return &chord;
    }
    return nullptr;
}

int ChordTone(const Chord& chord, int index, int octave) {
    const int count = static_cast<int>(chord.tones.size());
    // Indices past the last tone wrap round and climb an octave. For Am (root 9, tones 0 3 7) in
    // octave 4, index 4 gives 60 + 9 + 3 + 12 = 84.
    return 12 * (octave + 1) + chord.root + chord.tones[index % count] + 12 * (index / count);
}

// Spells notes from a pattern over the chords; toPitch gives the pitch for
// a pattern character, or -1 when the character is not a note.
template <typename ToPitch>
std::vector<Note> Spell(const std::vector<Chord>& chords, const std::string& pattern,
                        float velocity, ToPitch toPitch) {
    std::vector<Note> notes;
    if (chords.empty() || pattern.empty())
        return notes;
    // Takes the span from the front and back chords, which matches the step order ParseChords
    // produces.
    const int64_t first = chords.front().step;
    const int64_t last = chords.back().step + chords.back().length;
    const Chord* held = nullptr;
    for (int64_t step = first; step < last; ++step) {
        const Chord* chord = ChordAt(chords, step);
        // The pattern is read by offset from the first chord, so a 16-character pattern repeats
        // every bar and a longer one runs across several bars.
        const char c =
            pattern[static_cast<size_t>((step - first) % static_cast<int64_t>(pattern.size()))];
        if (!chord) {
            held = nullptr;
            continue;
        }
        // A hold lengthens the last note only while the chord that started it still sounds; a hold
        // after a rest or across a chord change stays silent.
        if (c == '-') {
            if (held == chord && !notes.empty())
                notes.back().length += 1;
            continue;
        }
        held = nullptr;
        if (c == '.')
            continue;
        const int pitch = toPitch(*chord, c);
        if (pitch < 0)
            Fail("bad pattern character", pattern);
        // Each note begins one step long, and later holds lengthen it.
        notes.push_back({step, 1, static_cast<float>(pitch), velocity});
        held = chord;
    }
    return notes;
}

}  // namespace

std::vector<Note> ParseMelody(const std::string& text, int64_t firstStep, int transpose) {
    std::vector<Note> notes;
    int64_t step = firstStep;
    // The length and velocity carry forward from token to token, starting at a quarter note and
    // full velocity.
    int64_t length = 4;
    float velocity = 1.0f;
    for (const std::string& token : Tokens(text)) {
        if (token == "|") {
            CheckBar(step, firstStep, text.substr(0, 60));
            continue;
        }
        if (token[0] == 'v') {
            // "v70" gives 0.7; atoi yields 0 when no digits follow.
            velocity = static_cast<float>(std::atoi(token.c_str() + 1)) / 100.0f;
            continue;
        }
        if (token[0] == 'R') {
            // A rest's length also becomes the default, so in "R:8 C4" the C4 lasts 8 sixteenths.
            length = ReadLength(token, 1, length);
            step += length;
            continue;
        }
        if (token[0] == '-') {
            length = ReadLength(token, 1, length);
            if (notes.empty())
                Fail("a hold with no note before it", token);
            notes.back().length += length;
            step += length;
            continue;
        }
        size_t at = 0;
        const int pitchClass = ReadPitchClass(token, at);
        if (at >= token.size() || !std::isdigit(static_cast<unsigned char>(token[at]))) {
            Fail("no octave", token);
        }
        // Only one digit is read, so octaves run 0 to 9. C4 gives 12 * 5 + 0 = 60 and A4 gives 69.
        const int octave = token[at] - '0';
        length = ReadLength(token, at + 1, length);
        const int pitch = 12 * (octave + 1) + pitchClass + transpose;
        notes.push_back({step, length, static_cast<float>(pitch), velocity});
        step += length;
    }
    return notes;
}

std::vector<Chord> ParseChords(const std::string& text, int64_t firstStep) {
    struct Kind {
        const char* name;
        std::vector<int> tones;
    };
    // Kinds are matched on the whole text between the root and ':' or '/', so "m7" never matches
    // "m" and an empty kind is the plain major triad.
    static const Kind kKinds[] = {
        {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},     {"dim", {0, 3, 6}},    {"aug", {0, 4, 8}},
        {"add9", {0, 4, 7, 14}}, {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
        {"", {0, 4, 7}},
    };
    std::vector<Chord> chords;
    int64_t step = firstStep;
    for (const std::string& token : Tokens(text)) {
        if (token == "|") {
            CheckBar(step, firstStep, text.substr(0, 60));
            continue;
        }
        size_t at = 0;
        Chord chord{};
        chord.root = ReadPitchClass(token, at);
        // "Bb:8" yields root 10, kind "", length 8; "A/C#" yields root 9, kind "", bass 1.
        const size_t kindEnd = token.find_first_of(":/", at);
        const std::string kind =
            token.substr(at, kindEnd == std::string::npos ? std::string::npos : kindEnd - at);
        bool known = false;
        for (const Kind& k : kKinds) {
            if (kind == k.name) {
                chord.tones = k.tones;
                known = true;
                break;
            }
        }
        if (!known)
            Fail("unknown chord kind", token);
        at += kind.size();
        chord.bass = chord.root;
        if (at < token.size() && token[at] == '/') {
            ++at;
            chord.bass = ReadPitchClass(token, at);
        }
        // A chord without a length lasts a bar, whatever came before it.
        const int64_t length = ReadLength(token, at, 16);
        chord.step = step;
        chord.length = length;
        chords.push_back(chord);
        step += length;
    }
    return chords;
}

std::vector<Note> BassLine(const std::vector<Chord>& chords, const std::string& pattern, int octave,
                           float velocity) {
    // For Dm in octave 2 the base is 36: 'r' gives 38, 'o' 50, 'f' 36 + 2 + 7 = 45 and 't' 41. 'f'
    // wraps its index so that a chord of fewer than three tones still has a fifth slot.
    return Spell(chords, pattern, velocity, [octave](const Chord& chord, char c) {
        const int base = 12 * (octave + 1);
        switch (c) {
            case 'r':
                return base + chord.bass;
            case 'o':
                return base + chord.root + 12;
            case 'f':
                return base + chord.root + chord.tones[2 % chord.tones.size()];
            case 't':
                return base + chord.root + chord.tones[1];
            default:
                return -1;
        }
    });
}

std::vector<Note> Arpeggio(const std::vector<Chord>& chords, const std::string& pattern, int octave,
                           float velocity) {
    return Spell(chords, pattern, velocity, [octave](const Chord& chord, char c) {
        if (c < '0' || c > '9')
            return -1;
        return ChordTone(chord, c - '0', octave);
    });
}

// Each chord tone becomes one note, all starting together and lasting the whole chord.
std::vector<Note> Pad(const std::vector<Chord>& chords, int octave, float velocity) {
    std::vector<Note> notes;
    for (const Chord& chord : chords) {
        for (size_t i = 0; i < chord.tones.size(); ++i) {
            notes.push_back({chord.step, chord.length,
                             static_cast<float>(ChordTone(chord, static_cast<int>(i), octave)),
                             velocity});
        }
    }
    return notes;
}

void PlayDrumPattern(Mix& mix, const std::string& pattern, const Timeline& timeline,
                     int64_t firstStep, float velocity) {
    int64_t step = firstStep;
    // Every character apart from spaces, newlines and bar lines uses up a step, '.' included, so
    // rests keep later hits in place.
    for (char c : pattern) {
        if (c == '|')
            CheckBar(step, firstStep, pattern.substr(0, 60));
        if (c == ' ' || c == '|' || c == '\n')
            continue;
        const bool accent = std::isupper(static_cast<unsigned char>(c));
        // An unaccented hit plays at 62 %: with a velocity of 0.4, 'K' plays at 0.4 and 'k' at
        // 0.248.
        const float v = velocity * (accent ? 1.0f : 0.62f);
        const int64_t frame = timeline.StepFrame(step);
        switch (std::tolower(static_cast<unsigned char>(c))) {
            case '.':
                break;
            case 'k':
                PlayDrum(mix, Drum::Kick, frame, v);
                break;
            case 's':
                PlayDrum(mix, Drum::Snare, frame, v);
                break;
            case 'h':
                PlayDrum(mix, Drum::ClosedHat, frame, v);
                break;
            case 'o':
                PlayDrum(mix, Drum::OpenHat, frame, v);
                break;
            case 'c':
                PlayDrum(mix, Drum::Crash, frame, v);
                break;
            case 't':
                PlayDrum(mix, Drum::Tom, frame, v);
                break;
            case 'l':
                PlayDrum(mix, Drum::LowTom, frame, v);
                break;
            case 'x':
                PlayDrum(mix, Drum::Shaker, frame, v);
                break;
            default:
                Fail("bad drum character", std::string(1, c));
        }
        ++step;
    }
}

// A count of zero or less yields an empty string.
std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

void Append(std::vector<Note>& notes, const std::vector<Note>& more) {
    notes.insert(notes.end(), more.begin(), more.end());
}
