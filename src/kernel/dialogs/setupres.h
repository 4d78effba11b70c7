// The set-up dialogs' numbers and the ids of their controls (those every dialog shares are in
// conventions.h).
#pragma once

#include <cstdint>

// Dialog numbers.
constexpr int32_t kOperatingPointDialog = 200;
constexpr int32_t kPowerUpDialog = 201;
constexpr int32_t kDcTransferDialog = 202;
constexpr int32_t kSmallSignalDialog = 203;
constexpr int32_t kTransientDialog = 204;
constexpr int32_t kNoiseDialog = 205;
constexpr int32_t kDirectivesDialog = 214;
constexpr int32_t kMonteCarloDialog = 2025;
constexpr int32_t kImbalanceDialog = 2027;
constexpr int32_t kSweepDialog = 2028;

// Transient ("Transient analysis parameters"); the power-up dialog shares the time fields.
constexpr int32_t kTranEndTime = 1345;
constexpr int32_t kTranPrintStep = 1346;
constexpr int32_t kTranNoise = 1360;
constexpr int32_t kTranNoiseStep = 1361;
constexpr int32_t kTranTraceBreak = 1434;
constexpr int32_t kTranDisplayStart = 1359;
constexpr int32_t kTranMinStep = 1348;
constexpr int32_t kTranMaxStep = 1349;
constexpr int32_t kTranBacktrack = 1508;
constexpr int32_t kTranLockStep = 1506;
constexpr int32_t kTranMethod = 105;
constexpr int32_t kTranLteNone = 1428;
constexpr int32_t kTranLteVoltages = 1421;
constexpr int32_t kTranLteCurrents = 1422;
constexpr int32_t kTranLteAll = 1420;
constexpr int32_t kTranGlobal = 1423;
constexpr int32_t kTranScaling = 1424;
constexpr int32_t kTranVoltageScale = 1425;
constexpr int32_t kTranCurrentScale = 1426;
constexpr int32_t kTranTrapFactor = 1427;
constexpr int32_t kTranSwift = 1433;
constexpr int32_t kTranSwiftThreshold = 1435;
constexpr int32_t kTranRelative = 1419;
constexpr int32_t kTranRelativeValue = 1357;
constexpr int32_t kTranDerivatives = 1127;
constexpr int32_t kTranDeltaV = 1395;
constexpr int32_t kTranLatency = 1114;
constexpr int32_t kTranLatencyThreshold = 1126;
constexpr int32_t kTranMaxRelax = 1130;
constexpr int32_t kTranConvergenceRate = 1125;

// Power up ("Power up analysis parameters"): end time, print step, time steps and
// synchronisation as in the transient dialog.
constexpr int32_t kPowerUpRiseTime = 1361;
constexpr int32_t kPowerUpSaveWaveforms = 1360;

// Operating point ("Operating point analysis parameters").
constexpr int32_t kOpTryAll = 10;
constexpr int32_t kOpHeuristics = 1317;
constexpr int32_t kOpDeltaV = 1374;
constexpr int32_t kOpMonitor = 1367;
constexpr int32_t kOpMaxIterations = 1375;
constexpr int32_t kOpBounded = 1376;
constexpr int32_t kOpMinimum = 1368;
constexpr int32_t kOpMaximum = 1369;
constexpr int32_t kOpStepping = 1403;
constexpr int32_t kOpSteppedParameter = 1316;
constexpr int32_t kOpStepStart = 12;
constexpr int32_t kOpStepStop = 13;
constexpr int32_t kOpStepFactor = 14;
constexpr int32_t kOpInitialState = 1318;
constexpr int32_t kOpBiasFile = 1433;
constexpr int32_t kOpBrowse = 1434;
constexpr int32_t kOpInformation = 1319;
constexpr int32_t kOpModelInfo = 1364;

// DC transfer ("DC transfer analysis parameters").
constexpr int32_t kDcKind = 1443;
constexpr int32_t kDcAttribute = 1442;
constexpr int32_t kDcInstances = 1436;
constexpr int32_t kDcStart = 1437;
constexpr int32_t kDcStop = 1438;
constexpr int32_t kDcStep = 1439;
constexpr int32_t kDcStepLabel = 1440;
constexpr int32_t kDcLogarithmic = 1381;
constexpr int32_t kDcLinear = 1382;
constexpr int32_t kDcBiasPoints = 1348;
constexpr int32_t kDcOperatingPoint = 12;

// Small signal ("Small signal analysis parameters").
constexpr int32_t kAcStart = 1376;
constexpr int32_t kAcStop = 1377;
constexpr int32_t kAcPoints = 1378;
constexpr int32_t kAcPerDecade = 1379;
constexpr int32_t kAcSensitivities = 1380;
constexpr int32_t kAcLogarithmic = 1381;
constexpr int32_t kAcLinear = 1382;

// Noise ("Noise analysis parameters").
constexpr int32_t kNoiseOutput = 1499;
constexpr int32_t kNoiseSource = 1500;
constexpr int32_t kNoiseInterval = 1501;
constexpr int32_t kNoiseSaveWaveforms = 1360;

// Directives ("Directives").
constexpr int32_t kDirGmindc = 28;
constexpr int32_t kDirGmin = 29;
constexpr int32_t kDirGminjuncOn = 1342;
constexpr int32_t kDirGdsmosOn = 1343;
constexpr int32_t kDirGbdsmosOn = 1344;
constexpr int32_t kDirGminjunc = 1317;
constexpr int32_t kDirGdsmos = 1318;
constexpr int32_t kDirGbdsmos = 1319;
constexpr int32_t kDirCapamin = 1320;
constexpr int32_t kDirLufreq = 1321;
constexpr int32_t kDirPivmin = 1322;
constexpr int32_t kDirFilt = 1323;
constexpr int32_t kDirIteracc = 1324;
constexpr int32_t kDirItermax = 1325;
constexpr int32_t kDirAccelerator = 1326;
constexpr int32_t kDirBraking = 1327;
constexpr int32_t kDirTemperature = 1328;
constexpr int32_t kDirRiseDual = 1329;
constexpr int32_t kDirTimeScale = 1330;
constexpr int32_t kDirClip = 1331;
constexpr int32_t kDirViewSpikes = 1332;
constexpr int32_t kDirExclusive = 1333;

// The three multi-run dialogs ("Monte Carlo analysis parameters", "Imbalance Locate analysis
// parameters", "Sweep analysis parameters").
constexpr int32_t kRunsAnalysis = 1483;
constexpr int32_t kRunsParameters = 1486;
constexpr int32_t kRunsSave = 1484;
constexpr int32_t kMcRuns = 1482;
constexpr int32_t kMcStatistics = 1485;
constexpr int32_t kMcBins = 1487;
constexpr int32_t kImbalanceSeed = 1485;
constexpr int32_t kImbalanceDevices = 1487;
constexpr int32_t kImbalanceRuns = 1482;
constexpr int32_t kSweepParameter = 1442;
// The sweep's range is numbered as the DC transfer's, whose controls it shares.
constexpr int32_t kSweepStart = kDcStart;
constexpr int32_t kSweepStop = kDcStop;
constexpr int32_t kSweepStep = kDcStep;
constexpr int32_t kSweepLinear = kDcLinear;
constexpr int32_t kSweepLogarithmic = kDcLogarithmic;
constexpr int32_t kSweepList = 1497;
constexpr int32_t kSweepValues = 1441;
constexpr int32_t kSweepStatistics = 1512;
