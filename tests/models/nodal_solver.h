// Plays the analog solver for plug-in tests: nodes 0 (ground) to N, some held at given
// voltages by ideal sources to ground, the others solved from the plug-ins' own loads on a
// dense matrix: Newton iterations for the operating point and at every point of a fixed-step
// transient, one complex solve per frequency for the small signal. Devices are loaded in the
// order they were added, as the kernel loads its families in a fixed order.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <vector>

#include "models/kernel_double.h"
#include "models/plugin_driver.h"

namespace driver {

class NodalSolver {
public:
    using Complex = std::complex<double>;

    explicit NodalSolver(int32_t inNodes) : mLoad(inNodes + 1), mNodes(inNodes) {}

    void add(const T_DeviceModelOperations &inOps, T_DeviceInstance *inInstance) {
        mDevices.push_back({&inOps, inInstance});
    }
    // An ideal source from ground: the DC voltage and the small-signal amplitude.
    void hold(int32_t inNode, double inDc, double inAc = 0.0) {
        mHeld[inNode] = {inDc, inAc};
        mLoad.vt[inNode] = inDc;
    }
    Load &load() { return mLoad; }
    double voltage(int32_t inNode) const { return mLoad.vt[inNode]; }

    // Newton iterations from the present voltages, each correction limited to inMaxStep; true
    // when the correction fell below 1e-12 V.
    bool operatingPoint(int inIterations = 200, double inMaxStep = 0.2) {
        mLoad.bim.mAnalysis = ANALYSIS_OP;
        mLoad.bim.mTimeDomain = 0;
        mLoad.bim.method = METHOD_NONE;
        return newton(inIterations, inMaxStep);
    }

    // A transient of fixed steps inStep from the operating point to inStop: at every point the
    // held nodes take inSource(node, time), the point is solved and accepted, and inAccepted
    // sees it. False when a point does not converge.
    using Waveform = std::function<double(int32_t inNode, double inTime)>;
    bool transient(double inStep, double inStop, T_IntegrationMethod inMethod,
                   const Waveform &inSource, const std::function<void(double)> &inAccepted) {
        for (const Device &device : mDevices)
            device.mOps->mAssignTemporalParameters(device.mInstance, 0, mLoad.vt.data());
        mLoad.bim.mAnalysis = ANALYSIS_TRAN;
        mLoad.bim.mTimeDomain = 1;
        mLoad.bim.method = inMethod;
        mLoad.bim.h_current = inStep;
        mLoad.bim.h_prime = inMethod == METHOD_TRAP ? inStep / 2.0 : inStep;
        for (int64_t point = 1; point * inStep <= inStop * (1.0 + 1e-12); point++) {
            double time = static_cast<double>(point) * inStep;
            mLoad.bim.mTime = time;
            // Copied in place: the load record points at these vectors.
            std::copy(mLoad.vt.begin(), mLoad.vt.end(), mLoad.vtReact.begin());
            std::copy(mLoad.vt.begin(), mLoad.vt.end(), mLoad.vtm1.begin());
            for (const auto &[node, source] : mHeld)
                mLoad.vt[node] = inSource(node, time);
            if (!newton(200, 0.2))
                return false;
            for (const Device &device : mDevices)
                device.mOps->mShiftTemporalParameters(device.mInstance);
            inAccepted(time);
        }
        return true;
    }

    // The node voltages of the small-signal solution at angular frequency inOmega, around the
    // operating point the devices were last loaded at.
    std::vector<Complex> smallSignal(double inOmega) {
        kernel_double::clearCells();
        mLoad.bim.mAnalysis = ANALYSIS_AC;
        mLoad.bim.omega = inOmega;
        for (const Device &device : mDevices)
            device.mOps->mLoadForAC(device.mInstance, &mLoad.bim);
        auto matrix = [](int32_t inRow, int32_t inColumn) {
            return Complex(kernel_double::cell(inRow, inColumn),
                           kernel_double::cellImaginary(inRow, inColumn));
        };
        // The held nodes' amplitudes drive the free ones: A_ff x_f = -A_fh u_h.
        std::vector<Complex> solution = solveFree(matrix, [&](int32_t inRow) {
            Complex drive = 0.0;
            for (const auto &[node, source] : mHeld)
                drive -= matrix(inRow, node) * source.mAc;
            return drive;
        });
        for (const auto &[node, source] : mHeld)
            solution[node] = source.mAc;
        return solution;
    }

private:
    struct Device {
        const T_DeviceModelOperations *mOps;
        T_DeviceInstance *mInstance;
    };
    struct Source {
        double mDc;
        double mAc;
    };

    bool newton(int inIterations, double inMaxStep) {
        mLoad.bim.mLoadMatrix = 1;
        for (int iteration = 0; iteration < inIterations; iteration++) {
            loadAll();
            std::vector<Complex> correction = solveFree(
                [&](int32_t inRow, int32_t inColumn) {
                    return Complex(kernel_double::cell(inRow, inColumn));
                },
                [&](int32_t inRow) { return Complex(mLoad.ires[inRow]); });
            double largest = 0.0;
            for (int32_t node = 1; node <= mNodes; node++) {
                if (mHeld.count(node) != 0)
                    continue;
                double step = std::fmax(-inMaxStep, std::fmin(inMaxStep, correction[node].real()));
                mLoad.vt[node] -= step;
                largest = std::fmax(largest, std::fabs(step));
            }
            if (largest < 1e-12) {
                loadAll(); // leaves the devices evaluated at the solution
                return true;
            }
        }
        return false;
    }

    void loadAll() {
        kernel_double::clearCells();
        std::fill(mLoad.ires.begin(), mLoad.ires.end(), 0.0);
        for (const Device &device : mDevices)
            device.mOps->mBim(device.mInstance, &mLoad.bim);
    }

    // Solves A_ff x = b_f over the free nodes (those not held that something is connected to)
    // by Gaussian elimination with partial pivoting; the result is indexed by node, 0 at the
    // others.
    template <typename Matrix, typename Rhs>
    std::vector<Complex> solveFree(Matrix inMatrix, Rhs inRhs) const {
        std::vector<int32_t> free;
        for (int32_t node = 1; node <= mNodes; node++)
            if (mHeld.count(node) == 0 && inMatrix(node, node) != 0.0)
                free.push_back(node);
        size_t n = free.size();
        std::vector<std::vector<Complex>> a(n, std::vector<Complex>(n + 1));
        for (size_t r = 0; r < n; r++) {
            for (size_t c = 0; c < n; c++)
                a[r][c] = inMatrix(free[r], free[c]);
            a[r][n] = inRhs(free[r]);
        }
        for (size_t k = 0; k < n; k++) {
            size_t pivot = k;
            for (size_t r = k + 1; r < n; r++)
                if (std::abs(a[r][k]) > std::abs(a[pivot][k]))
                    pivot = r;
            std::swap(a[k], a[pivot]);
            for (size_t r = k + 1; r < n; r++) {
                Complex factor = a[r][k] / a[k][k];
                for (size_t c = k; c <= n; c++)
                    a[r][c] -= factor * a[k][c];
            }
        }
        std::vector<Complex> solution(mNodes + 1);
        for (size_t k = n; k-- > 0;) {
            Complex sum = a[k][n];
            for (size_t c = k + 1; c < n; c++)
                sum -= a[k][c] * solution[free[c]];
            solution[free[k]] = sum / a[k][k];
        }
        return solution;
    }

    Load mLoad;
    int32_t mNodes;
    std::vector<Device> mDevices;
    std::map<int32_t, Source> mHeld;
};

} // namespace driver
