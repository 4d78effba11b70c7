// Token codes of the VHDL scanner, their printable names and the language level at which each
// exists. The analysis rules compare against these codes and messages name them.
#pragma once

#include <cstdint>

enum T_Token : int16_t {
    TOKEN_BAD = 0,
    TOKEN_COMMENT = 1,
    TOKEN_SEMICOLON = 2,
    TOKEN_COMMA = 3,
    TOKEN_DOT = 4,
    TOKEN_LEFT_PAREN = 5,
    TOKEN_RIGHT_PAREN = 6,
    TOKEN_COLON = 7,
    TOKEN_ASSIGN = 8,
    TOKEN_TICK = 9,
    TOKEN_ARROW = 10,
    TOKEN_BAR = 11,
    TOKEN_LEFT_BRACKET = 12,
    TOKEN_RIGHT_BRACKET = 13,
    TOKEN_EQUAL = 14,
    TOKEN_NOT_EQUAL = 15,
    TOKEN_LESS = 16,
    TOKEN_GREATER = 17,
    TOKEN_LESS_EQUAL = 18,
    TOKEN_GREATER_EQUAL = 19,
    TOKEN_PLUS = 20,
    TOKEN_MINUS = 21,
    TOKEN_STAR = 22,
    TOKEN_POWER = 23,
    TOKEN_SLASH = 24,
    TOKEN_AMPERSAND = 25,
    TOKEN_BOX = 26,
    TOKEN_DOUBLE_EQUAL = 27,
    TOKEN_FIRST_WORD = 28, // 'abs'
    TOKEN_ALL = 32,
    TOKEN_AND = 33,
    TOKEN_NAND = 74,
    TOKEN_SIGNAL = 108,
    TOKEN_LAST_WORD = 137, // 'limit'
    TOKEN_IDENTIFIER = 138,
    TOKEN_INTEGER = 139,
    TOKEN_FLOAT = 140,
    TOKEN_BASED = 141,
    TOKEN_CHARACTER = 142,
    TOKEN_STRING = 143,
    TOKEN_BIT_STRING = 144,
    TOKEN_COUNT = 145,
};

// "BAD KEYWORD", "COMMENT", "';'" ... "BIT STRING LITERAL".
extern const char *const kTokenNames[TOKEN_COUNT];
// 0 VHDL'87, 1 VHDL'93, 2 VHDL-AMS.
extern const uint8_t kTokenLevels[TOKEN_COUNT];
