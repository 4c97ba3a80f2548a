// Reference values from R for the statistics suites (tests/data/stat_ref.csv, written by
// scripts/refdata/stat_ref.R) and the literal data sets the script uses.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>

namespace Tesmora::Testing {

struct TRefSet {
    const char* Name;
    std::vector<double> Values;
};

// The data sets of stat_ref.R, in the same order.
inline const std::vector<TRefSet>& RefSets() {
    static const std::vector<TRefSet> sets = {
        {"A", {2.5, -1, 7, 3.25, 0, 10, 4, 4, -3.5}},
        {"B", {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30}},
        {"C", {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29, 0.213, 0.111, 0.455, 0.367, 0.214, 0.141,
               0.0791, 0.192, 0.236, 0.113, 0.124}},
        {"D", {7.1, 3.3, 5.0, 2.2, 8.8, 6.4, 1.9, 4.5, 3.3, 9.7, 0.6, 5.5}},
        {"E", {0.42, -1.37, 2.11, 0.85, -0.29, 1.64, 3.02, -0.77, 1.19, 0.06, 2.48, 1.93}},
    };
    return sets;
}

// The location stat_ref.R tests each set against.
inline double RefCentre(const std::string& Set) {
    static const std::map<std::string, double> centres = {{"A", 1}, {"B", 1}, {"C", 0.3}, {"D", 4}, {"E", 0.5}};
    return centres.at(Set);
}

inline const TRefSet& RefSet(const std::string& Name) {
    for (const auto& s : RefSets())
        if (Name == s.Name) return s;
    throw std::out_of_range(Name);
}

inline TVec RefVec(const TRefSet& Set) {
    TVec v;
    v.SetIt(false, Set.Values);
    return v;
}

// name -> value of stat_ref.csv.
inline const std::map<std::string, double>& RefTable() {
    static const std::map<std::string, double> table = [] {
        std::map<std::string, double> t;
        std::ifstream in(TESMORA_TEST_DATA "/stat_ref.csv");
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            const auto comma = line.rfind(',');
            if (comma == std::string::npos) continue;
            t[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
        }
        return t;
    }();
    return table;
}

// The reference value of Name; fails the test (and returns NaN) when it is missing.
inline double Ref(const std::string& Name) {
    const auto& t = RefTable();
    const auto it = t.find(Name);
    if (it == t.end()) {
        ADD_FAILURE() << "no reference value " << Name;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return it->second;
}

inline bool HasRef(const std::string& Name) { return RefTable().count(Name) > 0; }

// A probability or parameter formatted as the R script formats it (%.17g).
inline std::string Key(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

}  // namespace Tesmora::Testing
