#pragma once
// The program's version text: window caption, about window, update check.

inline constexpr char AppVersion[] = "2.01";
// Who the program is from and under which terms, for the about window when no brand names its
// own (the package's metadata says the same).
inline constexpr char AppCopyrightYears[] = "2026";
inline constexpr char AppCopyrightHolder[] = "The Inkrider developers";
inline constexpr char AppLicence[] = "proprietary";
