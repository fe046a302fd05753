#pragma once
// A PNG file of 8-bit RGB rows, deflated as stored blocks: a screenshot needs no compression to
// be looked at.
#include <cstdint>
#include <string>
#include <vector>

// `Rgb` holds `Height` rows of `Width` pixels, three bytes each, top row first.
bool WritePng(const std::wstring& File, uint32_t Width, uint32_t Height, const std::vector<unsigned char>& Rgb);
