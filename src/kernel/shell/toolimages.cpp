// The pictures of the toolbar bitmap, one per image index: the desktop's own images for the
// standard actions (open, save, print, the clipboard, undo, find, help...), and for the
// simulator's own commands a glyph of ours: what the command works on (a waveform kind, a
// window, a page, a circuit) and, in the lower right corner, what it does to it (run, set up,
// add, remove...). Glyphs are 16 by 16 SVG drawings, strokes by default.
#include "kernel/shell/toolbar.h"

namespace {

// clang-format off
#define SVG(body) \
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>" \
    "<g fill='none' stroke='#303030' stroke-width='1.4' stroke-linecap='round'" \
    " stroke-linejoin='round'>" body "</g></svg>"
#define PATH(d) "<path d='" d "'/>"
#define COLORED(color, d) "<path stroke='" color "' d='" d "'/>"
#define FILLED(color, d) "<path stroke='none' fill='" color "' d='" d "'/>"
#define BLUE "#2a6fdb"
#define GREEN "#2e9e3e"
#define RED "#d23c3c"
#define ORANGE "#e08a00"
#define PURPLE "#8a4fd0"
#define TEAL "#1a9aa0"

// What commands work on.
#define STEP COLORED(BLUE, "M1.5 12.5H6V3.5H14.5")
#define SINE COLORED(BLUE, "M1 8C3 1 5 1 7 8S11 15 13 8L15 4")
#define BODE COLORED(BLUE, "M1.5 4.5H8C11 4.5 12 8 14.5 13.5")
#define RAMP COLORED(BLUE, "M1.5 13.5L14.5 2.5")
#define NOISE COLORED(BLUE, "M1 9L2.5 6L4 11L5.5 3L7 10L8.5 6L10 13L11.5 4L13 9L14.5 7")
#define BIAS PATH("M1.5 8H14.5") "<circle cx='8' cy='8' r='3' fill='" BLUE "'/>"
#define POWERUP COLORED(BLUE, "M1.5 13.5C4 4 8 3.5 14.5 3.5") PATH("M1.5 14.5H14.5")
#define SIGMA COLORED(PURPLE, "M12.5 3H3.5L8 8L3.5 13H12.5")
#define BARS COLORED(BLUE, "M3 14.5V4M6 14.5V8M9 14.5V10.5M12 14.5V12.5")
#define EYE COLORED(BLUE, "M1 8C5 1.5 11 1.5 15 8C11 14.5 5 14.5 1 8Z") \
    "<circle cx='8' cy='8' r='2.5' fill='" BLUE "' stroke='none'/>"
#define LOGIC COLORED(GREEN, "M1 11.5H4V4.5H8V11.5H12V4.5H15")
#define BUS COLORED(GREEN, "M1 8L3 4.5H13L15 8L13 11.5H3Z") PATH("M6 4.5L10 11.5")
#define FORMULA COLORED(PURPLE, "M5 14.5C5 6 6 2.5 9.5 2.5M3 7.5H8.5") \
    COLORED(PURPLE, "M9 9L13.5 14.5M13.5 9L9 14.5")
#define RESISTOR PATH("M0.5 8H2.5L4 4L6 12L8 4L10 12L12 4L13.5 8H15.5")
#define CHIP "<rect x='3.5' y='3.5' width='9' height='9' fill='#fff'/>" \
    PATH("M5.5 1V3.5M8 1V3.5M10.5 1V3.5M5.5 12.5V15M8 12.5V15M10.5 12.5V15")
#define CODE COLORED(PURPLE, "M6 2.5C4 2.5 5 7 2.5 8C5 9 4 13.5 6 13.5M10 2.5C12 2.5 11 7" \
    " 13.5 8C11 9 12 13.5 10 13.5")
#define WINDOW "<rect x='1.5' y='2.5' width='13' height='11' fill='#fff'/>" PATH("M1.5 5H14.5")
#define PAGE "<path fill='#fff' d='M3.5 1.5H10L12.5 4V14.5H3.5Z'/>" PATH("M10 1.5V4H12.5")
#define DISK "<path fill='#fff' d='M2.5 2.5H11.5L13.5 4.5V13.5H2.5Z'/>" \
    PATH("M5 2.5V6H10.5V2.5M5 13.5V9.5H11V13.5")
#define MAGNIFIER "<circle cx='6.5' cy='6.5' r='4.5' fill='#fff'/>" \
    "<path stroke-width='2.2' d='M10 10L14.5 14.5'/>"
#define MAGNET COLORED(RED, "M3 2.5V9A5 5 0 0 0 13 9V2.5") \
    "<path stroke='#909090' stroke-width='2.5' d='M3 2.5V5M13 2.5V5'/>"
#define TEXTLINES PATH("M5 5H13M5 8H13M5 11H10")
#define SOURCE "<circle cx='8' cy='8' r='6.5' fill='#fff'/>"
#define FAMILY COLORED(BLUE, "M1.5 13.5L14.5 5.5M1.5 13.5L14.5 8.5M1.5 13.5L14.5 11.5")
#define REFERENCE "<path stroke='" BLUE "' stroke-dasharray='2 1.5'" \
    " d='M1 8C3 1 5 1 7 8S11 15 13 8L15 4'/>"
#define AXES PATH("M2.5 1.5V13.5H14.5")
#define GEAR_AT(x, y) "<circle cx='" #x "' cy='" #y "' r='2.6' stroke='" ORANGE \
    "' stroke-width='2.2' stroke-dasharray='1.4 1.1'/><circle cx='" #x "' cy='" #y \
    "' r='1.2' fill='" ORANGE "' stroke='none'/>"
// A digit drawn as segments, its cell placed at x, y.
#define DIGIT(x, y, d) "<g transform='translate(" #x " " #y ")'>" COLORED(TEAL, d) "</g>"

// Something drawn smaller, in a window, on a page.
#define SMALL(body) "<g transform='scale(.72)'>" body "</g>"
#define IN_WINDOW(body) "<g transform='translate(3 5.8) scale(.625)'>" body "</g>"
#define ON_PAGE(body) "<g transform='translate(4.2 4.5) scale(.5)'>" body "</g>"

// What commands do, in the lower right corner on a white disc.
#define BADGE(body) "<circle cx='12' cy='12' r='4.3' fill='#fff' stroke='none'/>" body
#define RUN BADGE(FILLED(GREEN, "M9.5 8.5V15.5L15.5 12Z"))
#define SETUP BADGE(PATH("M8.5 10H15.5M8.5 14H15.5") \
    "<rect x='10' y='8.5' width='2.2' height='3' fill='" BLUE "' stroke='none'/>" \
    "<rect x='12.5' y='12.5' width='2.2' height='3' fill='" BLUE "' stroke='none'/>")
#define ADD BADGE(COLORED(GREEN, "M12 8.5V15.5M8.5 12H15.5"))
#define LESS BADGE(COLORED(RED, "M8.5 12H15.5"))
#define REMOVE BADGE(COLORED(RED, "M9.3 9.3L14.7 14.7M14.7 9.3L9.3 14.7"))
#define CHECKED BADGE(COLORED(GREEN, "M9 12L11.3 14.5L15.2 9"))
#define SETTINGS BADGE(GEAR_AT(12, 12))
#define FORWARD BADGE(COLORED(ORANGE, "M8.5 12H15M12.5 9.5L15 12L12.5 14.5"))
#define BACKWARD BADGE(COLORED(ORANGE, "M15.5 12H9M11.5 9.5L9 12L11.5 14.5"))
#define LOAD BADGE(COLORED(GREEN, "M12 8.5V15M9.5 12.5L12 15L14.5 12.5"))
#define CLOCK BADGE("<circle cx='12' cy='12' r='3.5'/>" PATH("M12 10V12H13.5"))
#define DOTS BADGE("<circle cx='10' cy='12' r='1.2' fill='" BLUE "' stroke='none'/>" \
    "<circle cx='14' cy='12' r='1.2' fill='" BLUE "' stroke='none'/>")
#define SMALL_SINE BADGE("<g transform='translate(8 8) scale(.5)'>" SINE "</g>")
#define SMALL_LOGIC BADGE("<g transform='translate(8 8) scale(.5)'>" LOGIC "</g>")
#define SMALL_DISK BADGE("<g transform='translate(8 8) scale(.5)'>" DISK "</g>")
#define AGAIN BADGE(COLORED(GREEN, "M14.5 11A2.6 2.6 0 1 0 13.6 14") \
    FILLED(GREEN, "M13.2 9.2L15.8 11.4L13 12.2Z"))
#define INFO BADGE("<circle cx='12' cy='9.3' r='1' fill='" BLUE "' stroke='none'/>" \
    COLORED(BLUE, "M12 11.5V15"))

// A logic edge with the jump's direction.
#define JUMP(edge) SVG(COLORED(GREEN, edge) FORWARD)

// One picture per image index; null for image 87, which no command offers.
const char *const kToolPictures[kToolbarImageCount] = {
    /* 0: 270 VORD module */ SVG(CHIP SMALL_SINE),
    /* 1: 296 abort */ SVG(FILLED(RED, "M3 3H13V13H3Z")),
    /* 2: 300 about */ SVG("<rect x='1' y='1' width='14' height='14' rx='3' fill='#0b1f3a'"
                           " stroke='none'/>"
                           "<path stroke='#37d0ff' d='M2.5 8C4 3.5 5.5 3.5 7 8S10 12.5 11.5 8'/>"
                           "<path stroke='#7cff6b' d='M2.5 13H6V11H10V13H13.5'/>"),
    /* 3: 284 small-signal parameters */ SVG(BODE SETUP),
    /* 4: 283 small-signal run */ SVG(BODE RUN),
    /* 5: 359 3D rectangle */ SVG(FILLED("#909090", "M4 4H15V15H4Z")
                                  "<rect x='1.5' y='1.5' width='11' height='11' fill='#fff'/>"),
    /* 6: 363 add analog trace */ SVG(SINE ADD),
    /* 7: 357 arrow */ SVG(PATH("M2 14L13.5 2.5") FILLED("#303030", "M14.5 1.5L13.5 7L9 2.5Z")),
    /* 8: 366 add bus trace */ SVG(BUS ADD),
    /* 9: 364 add formula trace */ SVG(FORMULA ADD),
    /* 10: 361 framed text */ SVG("<rect x='1.5' y='2.5' width='13' height='11'/>"
                                  PATH("M4 6H12M4 10H10")),
    /* 11: 356 line */ SVG(PATH("M2 14L14 2")),
    /* 12: 365 add logic trace */ SVG(LOGIC ADD),
    /* 13: 358 rectangle */ SVG("<rect x='1.5' y='3.5' width='13' height='9'/>"),
    /* 14: 360 text */ SVG(PATH("M2 4H14M8 4V14M5.5 14H10.5")),
    /* 15: 271 analog C module */ SVG(CODE SMALL_SINE),
    /* 16: 273 analog sources */ SVG(SOURCE "<g transform='translate(3 3) scale(.625)'>" SINE
                                     "</g>"),
    /* 17: 378 histograms */ SVG(COLORED(BLUE, "M2 14.5V11M5 14.5V6M8 14.5V3M11 14.5V7M14 "
                                                "14.5V11.5")),
    /* 18: 304 cascade */ SVG("<rect x='1.5' y='1.5' width='9' height='7' fill='#fff'/>"
                              "<rect x='3.5' y='4' width='9' height='7' fill='#fff'/>"
                              "<rect x='5.5' y='6.5' width='9' height='7' fill='#fff'/>"),
    /* 19: 275 logic sources */ SVG(SOURCE "<g transform='translate(3 3) scale(.625)'>" LOGIC
                                    "</g>"),
    /* 20: 249 close */ "art:close",
    /* 21: 435 close all */ SVG("<rect x='1.5' y='1.5' width='9' height='8' fill='#fff'/>"
                                "<rect x='4.5' y='4.5' width='9' height='8' fill='#fff'/>" REMOVE),
    /* 22: 244 close circuit */ SVG(RESISTOR REMOVE),
    /* 23: 434 close window */ SVG(WINDOW REMOVE),
    /* 24: 258 copy */ "art:copy",
    /* 25: 257 cut */ "art:cut",
    /* 26: 292 DC transfer parameters */ SVG(RAMP SETUP),
    /* 27: 291 DC transfer run */ SVG(RAMP RUN),
    /* 28: 260 delete */ "art:delete",
    /* 29: 467 demagnetize */ SVG(MAGNET REMOVE),
    /* 30: 298 directives */ SVG(PAGE "<circle cx='6' cy='6.5' r='1.3' fill='#303030'/>"
                                 PATH("M8.5 6.5H10.5M6 9.5H10.5M6 12H10.5")),
    /* 31: 436 home page */ SVG("<circle cx='8' cy='8' r='6.5' fill='#fff'/>"
                                "<ellipse cx='8' cy='8' rx='3' ry='6.5'/>"
                                PATH("M1.5 8H14.5M3 4.5H13M3 11.5H13")),
    /* 32: 383 dump in text format */ SVG(WINDOW IN_WINDOW(SINE) FORWARD),
    /* 33: 329 increase graph height */ SVG(PATH("M1.5 1.5H14.5M1.5 14.5H14.5")
                                            COLORED(ORANGE, "M8 4V12M5.5 6.5L8 4L10.5 6.5M5.5 "
                                                            "9.5L8 12L10.5 9.5")),
    /* 34: 455 end of lines */ SVG(PATH("M7 14V2.5H12M10 2.5V14")
                                   FILLED("#303030", "M7 2.5A3 3 0 0 0 7 8.5Z")),
    /* 35: 431 extension library */ SVG(CODE BADGE(FILLED(ORANGE, "M9 10H15V14H9Z")
                                                   COLORED(ORANGE, "M10.5 10V8M13.5 10V8"))),
    /* 36: 472 eye diagram */ SVG(EYE),
    /* 37: 371 FFT */ SVG(BARS "<g transform='translate(6 0) scale(.6)'>" SINE "</g>"),
    /* 38: 261 find */ "art:find",
    /* 39: 262 find again */ SVG(MAGNIFIER FORWARD),
    /* 40: 266 find selection */ SVG(FILLED("#9cc3ff", "M1 11H9V15H1Z") MAGNIFIER),
    /* 41: 325 full fit */ SVG(COLORED(ORANGE, "M6 6L1.5 1.5M1.5 5V1.5H5M10 6L14.5 1.5M11 1.5H14.5"
                                               "V5M6 10L1.5 14.5M1.5 11V14.5H5M10 10L14.5 14.5M11"
                                               " 14.5H14.5V11")),
    /* 42: 513 customize general toolbar */ SVG("<rect x='1' y='3' width='14' height='6'"
                                                " fill='#fff'/>" PATH("M4.5 3V9M8 3V9")
                                                SETTINGS),
    /* 43: 376 run information */ SVG(FAMILY INFO),
    /* 44: 514 customize graphic toolbar */ SVG("<rect x='1' y='3' width='14' height='6'"
                                                " fill='#fff'/>"
                                                COLORED(BLUE, "M2 7C3.5 3.5 5 3.5 6.5 6S9 8 "
                                                              "10 5")
                                                SETTINGS),
    /* 45: 350 hide reference */ SVG(REFERENCE LESS),
    /* 46: 379 convert history to pattern */ SVG(SMALL(LOGIC)
                                                 BADGE("<g transform='translate(8 8) scale(.5)'>"
                                                       PAGE "</g>")),
    /* 47: 331 horizontal fit */ SVG(PATH("M1.5 3V13M14.5 3V13")
                                     COLORED(ORANGE, "M4 8H12M6.5 5.5L4 8L6.5 10.5M9.5 5.5L12 "
                                                     "8L9.5 10.5")),
    /* 48: 456 indentation guides */ SVG("<path stroke-dasharray='1 1.5' d='M2.5 2V14M6.5 "
                                         "6V14'/>" PATH("M6.5 3.5H14M10 7.5H14M10 11.5H14")),
    /* 49: 339 next to 0 */ JUMP("M1.5 3.5H5V12.5H9M5 14H9"),
    /* 50: 340 next to 1 */ JUMP("M1.5 12.5H5V3.5H9"),
    /* 51: 341 next to X */ JUMP("M1.5 12.5H4L8 3.5M1.5 3.5H4L8 12.5"),
    /* 52: 342 next to Z */ JUMP("M1.5 3.5H4V8H9"),
    /* 53: 344 backwards */ SVG(LOGIC BACKWARD),
    /* 54: 336 next edge */ JUMP("M1.5 3.5H5V12.5M1.5 12.5H5V3.5"),
    /* 55: 338 next 1 to 0 */ JUMP("M1.5 3.5H5L5 12.5H9M4 9L5 12.5L6 9"),
    /* 56: 343 forwards */ SVG(LOGIC FORWARD),
    /* 57: 337 next 0 to 1 */ JUMP("M1.5 12.5H5L5 3.5H9M4 7L5 3.5L6 7"),
    /* 58: 334 zoom to time */ SVG(MAGNIFIER CLOCK),
    /* 59: 246 library paths */ SVG("<rect x='1.5' y='3' width='3.5' height='11'"
                                    " fill='" TEAL "'/>"
                                    "<rect x='5' y='2' width='3.5' height='12' fill='" BLUE "'/>"
                                    PATH("M9.5 3.5L13 2.5L15 13.5L11.5 14.5Z")),
    /* 60: 457 line numbers */ SVG(COLORED(TEAL, "M2 3.5H4M2 8H4M2 12.5H4")
                                   PATH("M6.5 3.5H14M6.5 8H12M6.5 12.5H14")),
    /* 61: 315 reload waveforms */ SVG(SINE AGAIN),
    /* 62: 348 log abscissa */ SVG(AXES PATH("M6 1.5V13.5M9 1.5V13.5M10.8 1.5V13.5M12 1.5V13.5"
                                             "M12.8 1.5V13.5")),
    /* 63: 272 logic C module */ SVG(CODE SMALL_LOGIC),
    /* 64: 463 magnetize */ SVG(MAGNET),
    /* 65: 466 magnetize analog points */ SVG(MAGNET SMALL_SINE),
    /* 66: 464 magnetize computed points */ SVG(MAGNET DOTS),
    /* 67: 471 fewer digits */ SVG(DIGIT(2, 3, "M0 0h4v8h-4zM0 4h4") LESS),
    /* 68: 465 magnetize logic points */ SVG(MAGNET SMALL_LOGIC),
    /* 69: 470 more digits */ SVG(DIGIT(2, 3, "M0 0h4v8h-4zM0 4h4") ADD),
    /* 70: 458 selection margin */ SVG(FILLED("#9cc3ff", "M1 1H4.5V15H1Z")
                                       PATH("M7 4H14M7 8H14M7 12H12")),
    /* 71: 374 mark computed points */ SVG(SINE "<circle cx='2.2' cy='5.5' r='1.2'"
                                           " fill='#303030'/><circle cx='7' cy='8' r='1.2'"
                                           " fill='#303030'/><circle cx='11' cy='12.5'"
                                           " r='1.2' fill='#303030'/>"),
    /* 72: 295 math */ SVG(SIGMA RUN),
    /* 73: 335 graphic measurement */ SVG("<rect x='0.5' y='5' width='15' height='6'"
                                          " fill='#ffe08a'/>"
                                          PATH("M3 5V8M5.5 5V7M8 5V8M10.5 5V7M13 5V8")),
    /* 74: 525 Monte Carlo */ SVG("<rect x='2' y='2' width='12' height='12' rx='2'"
                                  " fill='#fff'/>"
                                  "<circle cx='5' cy='5' r='1.3' fill='" RED "' stroke='none'/>"
                                  "<circle cx='8' cy='8' r='1.3' fill='" RED "' stroke='none'/>"
                                  "<circle cx='11' cy='11' r='1.3' fill='" RED "'"
                                  " stroke='none'/>"),
    /* 75: 377 MOS characteristics */ SVG(AXES COLORED(BLUE, "M2.5 13C4 9 5 8 14.5 8M2.5 13C4"
                                                             " 11 5 10.5 14.5 10.5M2.5 13C4 5"
                                                             " 5 4 14.5 4")),
    /* 76: 247 new */ "art:new",
    /* 77: 349 in new graph */ SVG(PATH("M1.5 2.5H14.5V7H1.5ZM1.5 9H14.5") ADD),
    /* 78: 508 next window */ "art:go-forward",
    /* 79: 288 noise parameters */ SVG(NOISE SETUP),
    /* 80: 287 noise run */ SVG(NOISE RUN),
    /* 81: 520 operating point run */ SVG(BIAS RUN),
    /* 82: 248 open */ "art:open",
    /* 83: 384 open circuit */ SVG(RESISTOR LOAD),
    /* 84: 259 paste */ "art:paste",
    /* 85: 447 pause */ SVG(FILLED(ORANGE, "M3.5 2.5H6.5V13.5H3.5ZM9.5 2.5H12.5V13.5H9.5Z")),
    /* 86: 277 power-up */ SVG(POWERUP RUN),
    /* 87: none */ nullptr,
    /* 88: 433 kernel preferences */ SVG(CHIP SETTINGS),
    /* 89: 476 Spice preferences */ SVG(RESISTOR SETTINGS),
    /* 90: 443 viewer preferences */ SVG(WINDOW IN_WINDOW(SINE) SETTINGS),
    /* 91: 509 previous window */ "art:go-back",
    /* 92: 254 print */ "art:print",
    /* 93: 382 analog signals to save */ SVG(SINE CHECKED),
    /* 94: 381 Verilog signals to save */ SVG(LOGIC CHECKED),
    /* 95: 380 VHDL signals to save */ SVG(BUS CHECKED),
    /* 96: 255 quit */ "art:quit",
    /* 97: 369 binary */ SVG(DIGIT(1.5, 3.5, "M2 0v9") DIGIT(8, 3.5, "M0 0h4v9h-4z")),
    /* 98: 368 decimal */ SVG(DIGIT(5, 3.5, "M4 4.5h-4v-4.5h4v9h-4")),
    /* 99: 367 hexadecimal */ SVG(DIGIT(5, 3.5, "M4 0h-4v9M0 4.5h3")),
    /* 100: 370 octal */ SVG(DIGIT(5, 3.5, "M0 0h4L1 9")),
    /* 101: 448 redo */ "art:redo",
    /* 102: 330 decrease graph height */ SVG(PATH("M1.5 1.5H14.5M1.5 14.5H14.5")
                                             COLORED(ORANGE, "M8 3V6.5M5.5 4.5L8 6.5L10.5 4.5M8 "
                                                             "13V9.5M5.5 11.5L8 9.5L10.5 11.5")),
    /* 103: 444 reference manual */ SVG("<path fill='#fff' d='M2.5 2.5H13.5V14.5H2.5Z'/>"
                                        FILLED(RED, "M9 2.5H12V8L10.5 6.8L9 8Z")
                                        PATH("M4.5 2.5V14.5")),
    /* 104: 362 remove cosmetics */ SVG("<rect x='1.5' y='2.5' width='10' height='8'/>" REMOVE),
    /* 105: 263 replace */ SVG(COLORED(ORANGE, "M2 5H13M10.5 2.5L13 5L10.5 7.5M14 11H3M5.5 "
                                               "8.5L3 11L5.5 13.5")),
    /* 106: 265 replace all */ "art:find-replace",
    /* 107: 264 replace and find again */ SVG(SMALL(COLORED(ORANGE, "M2 5H13M10.5 2.5L13 "
                                                                    "5L10.5 7.5M14 11H3M5.5 "
                                                                    "8.5L3 11L5.5 13.5"))
                                              BADGE("<g transform='translate(8 8) scale(.5)'>"
                                                    MAGNIFIER "</g>")),
    /* 108: 253 revert */ SVG(PAGE BADGE(COLORED(RED, "M9.5 11A2.6 2.6 0 1 1 10.4 14")
                                         FILLED(RED, "M10.8 9.2L8.2 11.4L11 12.2Z"))),
    /* 109: 515 run simulation */ SVG(FILLED(GREEN, "M3.5 2V14L14 8Z")),
    /* 110: 250 save */ "art:save",
    /* 111: 507 save all */ SVG("<g transform='translate(3 3) scale(.8)'>" DISK "</g>"
                                "<g transform='scale(.8)'>" DISK "</g>"),
    /* 112: 251 save as */ SVG(DISK BADGE(COLORED(ORANGE, "M9.5 15L10 12.5L14 8.5L15.5 10L11.5 "
                                                         "14Z"))),
    /* 113: 252 save a copy */ SVG(SMALL(DISK) ADD),
    /* 114: 352 save reference */ SVG(REFERENCE SMALL_DISK),
    /* 115: 333 scroll */ SVG("<rect x='1' y='5' width='14' height='6' fill='#fff'/>"
                              FILLED("#909090", "M5 6H10V10H5Z")
                              COLORED(ORANGE, "M2.5 8H3.5M12.5 8H13.5")),
    /* 116: 449 select all */ SVG("<rect stroke-dasharray='2 1.5' x='1.5' y='1.5' width='13'"
                                  " height='13'/>" PATH("M4.5 5H11.5M4.5 8H11.5M4.5 11H9")),
    /* 117: 351 show reference */ SVG(REFERENCE ADD),
    /* 118: 372 SNR and THD */ SVG(COLORED(BLUE, "M4 14.5V2.5M8 14.5V11M12 14.5V12.5")
                                   COLORED(RED, "M1 13H15")),
    /* 119: 373 statistics */ SVG(COLORED(BLUE, "M1 13.5C5 13.5 5.5 2.5 8 2.5S11 13.5 15 13.5")
                                  COLORED(RED, "M8 2.5V14.5")),
    /* 120: 527 sweep */ SVG(FAMILY AGAIN),
    /* 121: 305 tile horizontally */ SVG("<rect x='1.5' y='1.5' width='13' height='6'"
                                         " fill='#fff'/><rect x='1.5' y='8.5' width='13'"
                                         " height='6' fill='#fff'/>"),
    /* 122: 306 tile vertically */ SVG("<rect x='1.5' y='1.5' width='6' height='13'"
                                       " fill='#fff'/><rect x='8.5' y='1.5' width='6'"
                                       " height='13' fill='#fff'/>"),
    /* 123: 1142 tip of the day */ "art:tip",
    /* 124: 279 transient parameters */ SVG(STEP SETUP),
    /* 125: 278 transient run */ SVG(STEP RUN),
    /* 126: 256 undo */ "art:undo",
    /* 127: 347 signal as X axis */ SVG(AXES COLORED(BLUE, "M4 11C4 4 13 2 13 6S6 13 4 11Z")),
    /* 128: 441 user manual */ "art:help",
    /* 129: 326 vertical fit */ SVG(PATH("M3 1.5H13M3 14.5H13")
                                    COLORED(ORANGE, "M8 4V12M5.5 6.5L8 4L10.5 6.5M5.5 9.5L8 "
                                                    "12L10.5 9.5")
                                    COLORED(BLUE, "M1 9C3 6 5 6 7 8")),
    /* 130: 454 whitespaces */ SVG(PATH("M1.5 8H4.5M11.5 8H14.5")
                                   "<circle cx='8' cy='8' r='1.3' fill='" TEAL "'"
                                   " stroke='none'/>"),
    /* 131: 312 small-signal window */ SVG(WINDOW IN_WINDOW(BODE)),
    /* 132: 313 DC transfer window */ SVG(WINDOW IN_WINDOW(RAMP)),
    /* 133: 460 eye diagram window */ SVG(WINDOW IN_WINDOW(EYE)),
    /* 134: 309 FFT window */ SVG(WINDOW IN_WINDOW(BARS)),
    /* 135: 307 generic window */ SVG(WINDOW IN_WINDOW(AXES)),
    /* 136: 316 simulation log */ SVG(PAGE ON_PAGE(CLOCK)
                                      PATH("M5.5 11H10.5M5.5 13H10.5")),
    /* 137: 308 math window */ SVG(WINDOW IN_WINDOW(SIGMA)),
    /* 138: 311 noise window */ SVG(WINDOW IN_WINDOW(NOISE)),
    /* 139: 320 netlist */ SVG(PAGE ON_PAGE(RESISTOR)),
    /* 140: 317 operating point file */ SVG(PAGE ON_PAGE(BIAS)),
    /* 141: 319 pattern */ SVG(PAGE ON_PAGE(LOGIC)),
    /* 142: 314 power-up window */ SVG(WINDOW IN_WINDOW(POWERUP)),
    /* 143: 318 load report */ SVG(PAGE CHECKED),
    /* 144: 310 transient window */ SVG(WINDOW IN_WINDOW(STEP)),
    /* 145: 297 circuit wizard */ SVG(PATH("M2 14L10 6")
                                      FILLED(ORANGE, "M12 1L12.9 3.1L15 4L12.9 4.9L12 7L11.1 "
                                                     "4.9L9 4L11.1 3.1Z")),
    /* 146: 321 zoom */ SVG(MAGNIFIER COLORED(GREEN, "M6.5 4.5V8.5M4.5 6.5H8.5")),
    /* 147: 324 zoom out */ SVG(MAGNIFIER COLORED(RED, "M4.5 6.5H8.5")),
};
// clang-format on

} // namespace

const char *toolbar_ImagePicture(int32_t inImage) {
    return inImage >= 0 && inImage < kToolbarImageCount ? kToolPictures[inImage] : nullptr;
}
