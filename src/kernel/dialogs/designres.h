// Numbers and control ids of the library paths, MOS characteristics, unit selection, source
// dialogs and the circuit wizard (those every set-up dialog shares are in conventions.h).
#pragma once

#include <cstdint>

// Fixes the numbers by which these dialogs and their controls are known, so that a dialog's
// description and the code reading its controls agree on them. A control number has to be unique
// only inside its own dialog, and some are used again in another one.
constexpr int32_t kLibraryPathsDialog = 2000;
constexpr int32_t kMosCharacteristicsDialog = 323;
constexpr int32_t kUnitSelectionDialog = 2013;
constexpr int32_t kAnalogSourcesDialog = 2018;
constexpr int32_t kSourceEditionDialog = 2015;
constexpr int32_t kLogicSourcesDialog = 241;
constexpr int32_t kLogicSourceEditionDialog = 242;
constexpr int32_t kWizardDialog = 233;

// Library paths ("Library paths").
constexpr int32_t kLibPatternFile = 1196;
constexpr int32_t kLibPatternList = 1197;
constexpr int32_t kLibGlobalList = 1198;
constexpr int32_t kLibPatternAdd = 1199;
constexpr int32_t kLibGlobalAdd = 1200;
constexpr int32_t kLibPatternDelete = 1201;
constexpr int32_t kLibGlobalDelete = 1202;

// MOS characteristics ("Mos characteristics").
constexpr int32_t kMosInstances = 1210;
constexpr int32_t kMosIds = 1227;
constexpr int32_t kMosLogGds = 1228;
constexpr int32_t kMosLogIds = 1229;
constexpr int32_t kMosGm = 1230;
constexpr int32_t kMosGmIds = 1231;
constexpr int32_t kMosVth = 1232;
constexpr int32_t kMosDrawOperatingPoint = 1233;
constexpr int32_t kMosShowParametric = 1205;
constexpr int32_t kMosDeletePrevious = 1206;
// Each From, To and Step trio is consecutive: 1211 to 1213 here, 1217 to 1219 and 1223 to 1225
// below.
constexpr int32_t kMosVdsFrom = 1211;
constexpr int32_t kMosVdsTo = 1212;
constexpr int32_t kMosVdsStep = 1213;
constexpr int32_t kMosVgsValues = 1216;
constexpr int32_t kMosVgsFrom = 1217;
constexpr int32_t kMosVgsTo = 1218;
constexpr int32_t kMosVgsStep = 1219;
constexpr int32_t kMosVdsValues = 1222;
constexpr int32_t kMosVsbFrom = 1223;
constexpr int32_t kMosVsbTo = 1224;
constexpr int32_t kMosVsbStep = 1225;

// Unit selection ("Unit Selection").
constexpr int32_t kUnitList = 1402;

// Analog source selection and source view.
constexpr int32_t kSourceList = 1401;
constexpr int32_t kSourceNew = 1397;
constexpr int32_t kSourceEdit = 1398;
constexpr int32_t kSourceDelete = 1399;
constexpr int32_t kSourceName = 1450;
constexpr int32_t kSourcePlus = 1451;
constexpr int32_t kSourcePlusChoose = 1452;
constexpr int32_t kSourceMinus = 1287;
constexpr int32_t kSourceMinusChoose = 1288;
constexpr int32_t kSourceSmallSignal = 101;
constexpr int32_t kSourceAmplitude = 1459;
constexpr int32_t kSourcePhase = 1460;
constexpr int32_t kSourceSheet = 1448;
constexpr int32_t kSourceMessage = 1239;
constexpr int32_t kSourceFigure = 1454;

// Logic source selection and editor.
constexpr int32_t kLogicList = 1401;
constexpr int32_t kLogicNew = 1397;
constexpr int32_t kLogicEdit = 1398;
constexpr int32_t kLogicDelete = 1399;
// The clock editor's own controls use low numbers, from 10 to 51, again not in ascending order.
constexpr int32_t kClockWired = 10;
constexpr int32_t kClockDrivingNode = 11;
constexpr int32_t kClockInternals = 12;
constexpr int32_t kClockUnit = 13;
constexpr int32_t kClockFigure = 50;
constexpr int32_t kClockCustomText = 41;
constexpr int32_t kClockPeriodic = 43;
constexpr int32_t kClockRepeat = 26;
constexpr int32_t kClockStates = 47;
constexpr int32_t kClockFieldNames = 51; // what the shown time fields stand for

// Circuit wizard ("Circuit Wizard").
constexpr int32_t kWizardName = 1235;
constexpr int32_t kWizardValues = 1487;
constexpr int32_t kWizardNominal = 1488;
constexpr int32_t kWizardModified = 1489;
constexpr int32_t kWizardRun = 1490;
constexpr int32_t kWizardHalve = 1491;
constexpr int32_t kWizardLess = 1492;
constexpr int32_t kWizardMore = 1493;
constexpr int32_t kWizardDouble = 1494;
// Listed last, though its number comes just before the run from 1487 to 1494.
constexpr int32_t kWizardResetAll = 1486;
