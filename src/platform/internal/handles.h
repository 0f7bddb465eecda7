// Each kind of platform object has its own range of handle numbers, so that
// IsStillLoading and friends can tell them apart and 0 is never valid.
#pragma once

constexpr int kImageHandleBase = 0x100000;
constexpr int kSoundHandleBase = 0x200000;
constexpr int kFontHandleBase = 0x300000;
constexpr int kFileHandleBase = 0x400000;
constexpr int kHandleRange = 0x100000;

inline bool IsImageHandle(int h) {
    return h >= kImageHandleBase && h < kImageHandleBase + kHandleRange;
}
inline bool IsSoundHandle(int h) {
    return h >= kSoundHandleBase && h < kSoundHandleBase + kHandleRange;
}
inline bool IsFontHandle(int h) {
    return h >= kFontHandleBase && h < kFontHandleBase + kHandleRange;
}
inline bool IsFileHandle(int h) {
    return h >= kFileHandleBase && h < kFileHandleBase + kHandleRange;
}
