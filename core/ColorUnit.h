#pragma once
// Colours as the program names them: "clRed", "clMoneyGreen", or "$BBGGRR"
// values, held as 0x00BBGGRR. System colours have the high byte set.
#include <QString>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clWindowText = 0xFF000008; // system colour: the window's text
constexpr TColor clWindow = 0xFF000005; // system colour: the window's background
constexpr TColor clInfoBk = 0xFF000018; // system colour: info background
constexpr TColor clNone = 0x1FFFFFFF;

// "clRed", "red", "$0000FF", "$000000FF" or a decimal number; ok = false when
// the text names no colour.
TColor ColorFromName(const QString& name, bool* ok = nullptr);
// 0xRRGGBB for painting; system colours map to their usual light-theme values.
std::uint32_t ColorToRgb(TColor color);
bool IsSystemColor(TColor color);
