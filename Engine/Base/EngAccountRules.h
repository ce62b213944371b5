// EngAccountRules.h - the one rule on account names and passwords, shared by the game (its account
// screens and requests, online/AccountRules.cpp) and the web service (registration, rename and the
// operator's --set-password), so that the service never makes an account the game refuses to sign in.
//
// A name: ASCII letters and digits, and blanks that are neither first nor last; a new name (a sign-up
// or a rename) ENG_ACCOUNT_NAME_MIN to ENG_ACCOUNT_NAME_MAX characters (the account record holds 19).
// A password: ENG_ACCOUNT_PASSWORD_MIN to ENG_ACCOUNT_PASSWORD_MAX characters from '!' to '~' (no
// blanks, nothing outside ASCII). Two names are one account's when they look alike in the game's font:
// when their EngAccountNameKey is the same.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t ENG_ACCOUNT_NAME_MIN = 3;
constexpr size_t ENG_ACCOUNT_NAME_MAX = 19;
constexpr size_t ENG_ACCOUNT_PASSWORD_MIN = 4;
constexpr size_t ENG_ACCOUNT_PASSWORD_MAX = 64;

// Made only of letters, digits and inner blanks (any length above zero): what the game takes from the
// service as a name. The first length bytes of name (a name may hold a zero byte, which fails).
bool EngAccountNameCharactersValid(const char* name, size_t length);
// A name a new account or a rename may take: the characters above, within the lengths.
bool EngAccountNewNameValid(const char* name, size_t length);
// Every character from '!' to '~', 1 to ENG_ACCOUNT_PASSWORD_MAX of them (the game's check of what is
// typed and of what it sends).
bool EngAccountPasswordCharactersValid(const char* password, size_t length);
// A password the player can type on the sign-in screen: the characters above, at least the minimum.
bool EngAccountNewPasswordValid(const char* password, size_t length);
// The form under which names are unique: lower case, the letters and digits that look alike in the
// game's font as one ('I', 'l', 'i', '1' as 'l'; 'O', '0' as 'o'), and a run of blanks as one blank
// ("BIue" and "Blue", "Top  Spin" and "Top Spin" are one name). The first length bytes of name.
std::string EngAccountNameKey(const char* name, size_t length);
