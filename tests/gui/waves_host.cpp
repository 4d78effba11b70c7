// A host program that embeds the kernel with its windows (its own GLib loop carries them), runs
// the RC step (tau = 1 ms over 5 ms) through the command words and reads the transient window
// back through the waveform exports: the samples against the master file, the statistics
// against their analytic values, and the selection. Run on a virtual display (on_display.sh):
//   korva_waves_host <scratch>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "embedded_host.h"
#include "korva/numbers.h"
#include "korva/shell.h"

using host::fail;
using host::write;

namespace {

// The rows of a master file, each x then one value per signal, and the signals' names: a
// 16-bit count, per signal a 16-bit index, a 32-bit length and the name with its NUL, then
// the doubles, all little-endian.
struct MasterFile {
    std::vector<std::string> mNames;
    std::vector<std::vector<double>> mRows;
};

bool readMaster(const std::string &inPath, MasterFile &outFile) {
    std::ifstream in(inPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto unsignedAt = [&](size_t inWidth, uint64_t &outValue) {
        if (at + inWidth > bytes.size())
            return false;
        outValue = 0;
        for (size_t i = inWidth; i-- > 0;)
            outValue = (outValue << 8) | static_cast<unsigned char>(bytes[at + i]);
        at += inWidth;
        return true;
    };
    uint64_t count = 0;
    if (!unsignedAt(2, count))
        return false;
    outFile = {};
    for (uint64_t i = 0; i < count; i++) {
        uint64_t index = 0;
        uint64_t length = 0;
        if (!unsignedAt(2, index) || !unsignedAt(4, length) || length == 0 ||
            at + length > bytes.size())
            return false;
        outFile.mNames.emplace_back(bytes.data() + at, length - 1);
        at += length;
    }
    size_t width = 8 * (count + 1);
    while (at + width <= bytes.size()) {
        std::vector<double> row(count + 1);
        for (double &value : row) {
            uint64_t bits = 0;
            unsignedAt(8, bits);
            memcpy(&value, &bits, sizeof value);
        }
        outFile.mRows.push_back(row);
    }
    return at == bytes.size();
}

// The fields of the statistics line " minimum=... | xatminimum=... | ...", read as numbers.
std::map<std::string, double> statisticsFields(const std::string &inLine) {
    std::map<std::string, double> fields;
    std::istringstream parts(inLine);
    std::string part;
    while (std::getline(parts, part, '|')) {
        size_t equals = part.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = part.substr(0, equals);
        std::string value = part.substr(equals + 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        value.erase(value.find_last_not_of(' ') + 1);
        double number = 0.0;
        if (KORVA_ConvertKtoE3(value.c_str(), &number) == 0)
            fail("statistics field " + name + " is no number: '" + value + "'");
        fields[name] = number;
    }
    return fields;
}

void expectNear(const std::map<std::string, double> &inFields, const char *inName, double inWanted,
                double inTolerance) {
    auto field = inFields.find(inName);
    if (field == inFields.end())
        fail(std::string("no ") + inName + " in the statistics");
    if (std::fabs(field->second - inWanted) > inTolerance)
        fail(std::string(inName) + " is " + std::to_string(field->second) + ", wanted " +
             std::to_string(inWanted));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        fail("usage: korva_waves_host <scratch>");
    host::newUser(argv[1]);
    write("rc.cir", "* RC step, tau = 1 ms\n"
                    "V1 in 0 PWL(0 0 1u 1)\n"
                    "R1 in out 1k\n"
                    "C1 out 0 1u\n"
                    ".TRAN 10u 5m\n"
                    ".TRACE TRAN V(OUT) Min=0 Max=1\n"
                    ".END\n");

    void *context = host::startKernel();
    if (KORVA_LoadCircuit((host::gDirectory + "/rc.cir").c_str()) != 1)
        fail("rc.cir did not load");
    KORVA_RunMenuCommand("transientrun");
    MasterFile master;
    host::pumpUntil("the transient did not end at 5 ms", [&] {
        return KORVA_SimulationIsRunning() == 0 &&
               readMaster(host::gDirectory + "/rc.tmf", master) && !master.mRows.empty() &&
               std::fabs(master.mRows.back()[0] - 5e-3) < 1e-12;
    });
    size_t column = 0;
    for (size_t i = 0; i < master.mNames.size(); i++)
        if (master.mNames[i] == "V(OUT)")
            column = i + 1;
    if (column == 0)
        fail("rc.tmf holds no V(OUT)");

    // Nothing selected yet: an unknown name has no statistics.
    char infos[KORVA_SIGNAL_STATISTICS_SIZE];
    strcpy(infos, "untouched");
    if (KORVA_GetSignalStatistics("V(NONE)", infos) != 0 || infos[0] != '\0')
        fail(std::string("statistics of an unknown trace: '") + infos + "'");

    // The traces read again from rc.tmf give its rows.
    KORVA_RunMenuCommand("loadwaves");
    int32_t count = 0;
    if (KORVA_GetAnalogWaveformPointCount(5, "V(OUT)", &count) != 0 ||
        count != static_cast<int32_t>(master.mRows.size()))
        fail("V(OUT) has " + std::to_string(count) + " points, rc.tmf " +
             std::to_string(master.mRows.size()) + " rows");
    double x[10];
    double y[10];
    if (KORVA_GetAnalogWaveformData(5, "V(OUT)", x, y, 10) != 0)
        fail("no samples of V(OUT)");
    for (int i = 0; i < 10; i++)
        if (x[i] != master.mRows[i][0] || y[i] != master.mRows[i][column])
            fail("sample " + std::to_string(i) + " differs from rc.tmf");

    // Statistics over the whole run: v = 1 - exp(-t / tau), mean 1 - (1 - e^-5) / 5, rms
    // from the mean of v squared, area mean times 5 ms; 0.5 % of the analytic values.
    if (KORVA_GetSignalStatistics("V(OUT)", infos) != 1 || strncmp(infos, " minimum=", 9) != 0)
        fail(std::string("statistics of V(OUT): '") + infos + "'");
    std::map<std::string, double> fields = statisticsFields(infos);
    expectNear(fields, "minimum", 0.0, 1e-6);
    expectNear(fields, "xatminimum", 0.0, 1e-9);
    expectNear(fields, "maximum", 0.99326, 0.005 * 0.99326);
    expectNear(fields, "xatmaximum", 5e-3, 0.005 * 5e-3);
    expectNear(fields, "average", 0.80135, 0.005 * 0.80135);
    expectNear(fields, "rms", 0.83827, 0.005 * 0.83827);
    expectNear(fields, "area", 4.0067e-3, 0.005 * 4.0067e-3);
    // With V(OUT) selected an unknown name gives the selected trace's.
    char selected[KORVA_SIGNAL_STATISTICS_SIZE];
    if (KORVA_GetSignalStatistics("V(NONE)", selected) != 1 || strcmp(selected, infos) != 0)
        fail(std::string("an unknown name with V(OUT) selected: '") + selected + "'");

    // One graph: index 1 is beyond it and selects nothing, its count comes back.
    if (KORVA_SelectGraph(1) != 1)
        fail("SelectGraph(1) did not give the graph count");
    if (strcmp(KORVA_GetSelectedSignalName(), "V(OUT)") != 0)
        fail(std::string("SelectGraph(1) changed the selection: '") +
             KORVA_GetSelectedSignalName() + "'");
    if (KORVA_SelectSignal("v(out)") != 1 || strcmp(KORVA_GetSelectedSignalName(), "V(OUT)") != 0)
        fail(std::string("SelectSignal(v(out)) selected '") + KORVA_GetSelectedSignalName() + "'");

    KORVA_FinalizePraxo(context);
    printf("waveform host checks passed: %d points,%s\n", count, infos);
    return 0;
}
