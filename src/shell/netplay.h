// Online play from the game's side: the session is opened after start-up,
// each frame's keys are the merge of both machines' game keys, the game
// state is checked against the partner's, and the session is closed at the
// end. Without a session every call here does nothing.
#pragma once

#include <cstdint>

#include "net/game_keys.h"
#include "net/net_session.h"

// How the game ends when online play fails (cannot connect, refused, the
// two games out of step).
constexpr int kNetFailureStatus = 3;

struct NetplayHooks {
    // This machine's keys for lockstep frame `frame` (the default reads the
    // keyboard now; the replay runner reads them from its replay).
    GameKeys (*localKeys)(int32_t frame, void* user);
    // Called about every 10 ms while waiting; false gives up. The default
    // keeps the window alive and shows the held frame with a note.
    bool (*idle)(void* user);
    void* user;
};

struct Netplay {
    NetOptions options;  // role kNone: a game on one machine
    NetplayHooks hooks{};
    int32_t framesExchanged = 0;  // lockstep frames whose keys are in
    uint8_t keys[256] = {};       // the merged keys of the frame under way
    uint8_t ownOpeningSeen = 0;   // this machine's mark, given back at the end
    int exitStatus = 0;
};

extern Netplay netplay;

// After start-up: waits for the start-up loads, then connects and checks the
// partner. False (with a message on stderr) when no game can be played.
bool StartNetplay();
// Before each frame: gives this machine's keys and waits for the partner's.
// Nonzero once the session has ended, so the loop stops.
int AwaitNetFrame();
// The keys of the frame under way, when a session is running.
bool NetFrameKeyboard(uint8_t keys[256]);
// After each frame: the state for the partner to check.
void ReportNetFrame();
// At the end: says goodbye, tells why the session ended, writes the keys of
// a game that went out of step. The exit status for the game.
int StopNetplay();
// The state both machines must agree on; the save record is not part of it.
uint64_t GameStateHash();
