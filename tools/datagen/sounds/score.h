// The text form in which the tunes are written.
//
// A melody is a list of tokens separated by spaces:
//   C4:4   the note C in octave 4 (middle C is C4) for 4 sixteenths;
//          sharps and flats as C#4 or Bb3; the length may be left out,
//          and the last one given is used again
//   R:8    a rest
//   -:4    holds the note before for 4 more sixteenths
//   v70    plays what follows at 70 % velocity
//   |      a bar line: the parser checks that a whole bar has passed
//
// Chords are written the same way, "Dm | Bb:8 C:8 |" (a chord without a
// length lasts a whole bar), with the kinds
// m, 7, m7, maj7, sus2, sus4, dim, aug, add9 and a bass after a slash
// ("A/C#"). Bass lines, arpeggios and pads are spelled from the chords by
// short patterns, one character per sixteenth, repeated as long as needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

struct Chord {
    int64_t step;
    int64_t length;
    int root;                // MIDI pitch of the root in octave -1 (0..11)
    std::vector<int> tones;  // semitones above the root, ascending
    int bass;                // pitch class of the lowest note
};

// Both throw std::runtime_error on a malformed token or a bar line that
// falls inside a bar.
std::vector<Note> ParseMelody(const std::string& text, int64_t firstStep = 0, int transpose = 0);
std::vector<Chord> ParseChords(const std::string& text, int64_t firstStep = 0);

// Bass pattern characters: r the bass note (the slash note if there is
// one), o the root an octave up, f the fifth, t the third, - hold, . rest.
// Notes sound in the given octave (2 puts the bass note in C2..B2).
std::vector<Note> BassLine(const std::vector<Chord>& chords, const std::string& pattern, int octave,
                           float velocity = 1.0f);

// Arpeggio pattern characters: 0..9 a chord tone counted upward from the
// root in the given octave, through the octaves above; - hold, . rest.
std::vector<Note> Arpeggio(const std::vector<Chord>& chords, const std::string& pattern, int octave,
                           float velocity = 1.0f);

// Every chord tone held for the chord's length, voiced upward from the
// root in the given octave.
std::vector<Note> Pad(const std::vector<Chord>& chords, int octave, float velocity = 1.0f);

// Drum pattern characters, one per sixteenth: k kick, s snare, h closed
// hat, o open hat, c crash, t tom, l low tom, x shaker, . nothing; an
// upper-case letter is an accent. Spaces are ignored; bar lines are
// checked like those of a melody.
void PlayDrumPattern(Mix& mix, const std::string& pattern, const Timeline& timeline,
                     int64_t firstStep = 0, float velocity = 1.0f);

// The text repeated count times.
std::string Repeat(const std::string& text, int count);

// Appends the notes of more to notes.
void Append(std::vector<Note>& notes, const std::vector<Note>& more);
