#pragma once
// The program's version text: window caption, about window, update check.

inline constexpr char AppVersion[] = "2.01";
