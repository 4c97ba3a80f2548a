// The grades the NIST certification reaches (README, "NIST certification"), held so they cannot
// slip back. Ceilings: tests/data/nist_ceilings.csv (scripts/refdata/nist_ceilings.py); the
// measured grade of every value: tests/data/nist_grades.csv (nist_certify --grades).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/NistCertify.h>
#include <tesmora/StRD.h>

namespace Tesmora {
namespace {

const std::string Nist = TESMORA_NIST_DATA;

const std::map<std::string, double>& Ceilings() {
    static const std::map<std::string, double> c = [] {
        std::map<std::string, double> m;
        std::ifstream in(std::string(TESMORA_TEST_DATA) + "/nist_ceilings.csv");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::stringstream s(line);
            std::string d, q, v;
            std::getline(s, d, ',');
            std::getline(s, q, ',');
            std::getline(s, v, ',');
            m[d + "/" + q] = std::stod(v);
        }
        return m;
    }();
    return c;
}

double Ceiling(const TStRDGrade& G) {
    const auto it = Ceilings().find(G.Dataset + "/" + G.Quantity);
    EXPECT_NE(it, Ceilings().end()) << G.Dataset << " " << G.Quantity;
    return it == Ceilings().end() ? 15 : it->second;
}

std::vector<TStRD> Family(const std::string& Folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Nist + "/" + Folder)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<TStRD> d;
    for (const std::string& f : files) d.push_back(ReadStRD(f));
    return d;
}

bool StartsWith(const std::string& S, const char* P) { return S.rfind(P, 0) == 0; }

TEST(NistCertification, UnivariateMeansDeviationsAndAutocorrelationsAtTheirCeiling) {
    ASSERT_EQ(Family("univ").size(), 9u);
    for (const TStRD& d : Family("univ"))
        for (const TStRDGrade& g : CertifyUnivariate(d)) EXPECT_GE(g.LRE, Ceiling(g) - 0.1) << d.Name << " " << g.Quantity;
}

TEST(NistCertification, LinearRegressionCoefficientsAndDeviations) {
    ASSERT_EQ(Family("linreg").size(), 11u);
    for (const TStRD& d : Family("linreg"))
        for (const TStRDGrade& g : CertifyLinear(d)) {
            const bool filip = d.Name == "Filip";
            double floor;
            if (StartsWith(g.Quantity, "SD("))
                floor = filip ? 8.0 : 12.5;
            else if (StartsWith(g.Quantity, "B"))
                floor = filip ? 7.5 : 13.0;
            else
                floor = filip ? 8.0 : 13.0;  // residual SD and R²
            // The ceilings are printed to one decimal: the exact answer of the double-rounded
            // data (Filip's deviations, 7.654 against "7.7") may sit up to 0.05 below.
            EXPECT_GE(g.LRE, std::min(floor, Ceiling(g) - 0.05)) << d.Name << " " << g.Quantity;
        }
}

TEST(NistCertification, AnovaAtItsCeiling) {
    ASSERT_EQ(Family("anova").size(), 11u);
    for (const TStRD& d : Family("anova"))
        for (const TStRDGrade& g : CertifyAnova(d)) EXPECT_GE(g.LRE, Ceiling(g) - 0.3) << d.Name << " " << g.Quantity;
}

// Each problem from the start and with the method that reach at least 6 digits on every
// coefficient (the README's table has every run).
TEST(NistCertification, EveryNonlinearProblemFromOneStartWithOneMethod) {
    struct TRun {
        const char* Name;
        TOptMethod Method;
        int Start;
    };
    const TRun runs[] = {
        {"Bennett5", optSimplex, 2}, {"BoxBOD", optBFGS, 2},      {"Chwirut1", optMarquardt, 2},
        {"Chwirut2", optSimplex, 2}, {"DanWood", optMarquardt, 1}, {"ENSO", optMarquardt, 1},
        {"Eckerle4", optMarquardt, 1}, {"Gauss1", optBFGS, 1},     {"Gauss2", optMarquardt, 1},
        {"Gauss3", optBFGS, 1},      {"Hahn1", optMarquardt, 2},   {"Kirby2", optSimplex, 1},
        {"Lanczos1", optMarquardt, 1}, {"Lanczos2", optMarquardt, 1}, {"Lanczos3", optMarquardt, 2},
        {"MGH09", optSimplex, 2},    {"MGH10", optSimplex, 2},     {"MGH17", optMarquardt, 2},
        {"Misra1a", optSimplex, 1},  {"Misra1b", optSimplex, 1},   {"Misra1c", optSimplex, 2},
        {"Misra1d", optMarquardt, 2}, {"Nelson", optSimplex, 1},   {"Rat42", optSimplex, 1},
        {"Rat43", optSimplex, 2},    {"Roszman1", optSimplex, 1},  {"Thurber", optSimplex, 1},
    };
    ASSERT_EQ(Family("nonlin").size(), std::size(runs));
    for (const TRun& r : runs) {
        const TStRD d = ReadStRD(Nist + "/nonlin/" + r.Name + ".dat");
        for (const TStRDGrade& g : CertifyNonlinear(d, r.Method, r.Start))
            if (g.Quantity != "RSS") {
                EXPECT_GE(g.LRE, 6.0) << r.Name << " " << g.Quantity << " " << g.Method;
            }
    }
}

// The trust-region method from NIST's first start on every problem but BoxBOD, whose first start
// no method leaves (the model is flat in b2 while b1 is far off): at least 6 digits on every
// coefficient with numeric derivatives, and the certified residual sum of squares to 9 digits
// (Lanczos1's, 1.4e-25, is the rounding of the data: what any fit gives there is noise).
TEST(NistCertification, TrustRegionOnEveryNonlinearProblem) {
    const auto problems = Family("nonlin");
    ASSERT_EQ(problems.size(), 27u);
    for (const TStRD& d : problems) {
        const int start = d.Name == "BoxBOD" ? 2 : 1;
        for (const TStRDGrade& g : CertifyNonlinear(d, optTrustRegion, start)) {
            EXPECT_EQ(g.Method, "TrustRegion");
            if (g.Quantity != "RSS") {
                EXPECT_GE(g.LRE, 6.0) << d.Name << " " << g.Quantity;
            } else if (d.Name != "Lanczos1") {
                EXPECT_GE(g.LRE, std::min(9.0, Ceiling(g) - 0.1)) << d.Name;
            }
        }
    }
}

// The committed grade of every value (dataset, quantity, method, start), as the README's tables
// summarize them.
const std::map<std::string, double>& CommittedGrades() {
    static const std::map<std::string, double> c = [] {
        std::map<std::string, double> m;
        std::ifstream in(std::string(TESMORA_TEST_DATA) + "/nist_grades.csv");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::stringstream s(line);
            std::string d, q, method, start, lre;
            std::getline(s, d, ',');
            std::getline(s, q, ',');
            std::getline(s, method, ',');
            std::getline(s, start, ',');
            std::getline(s, lre, ',');
            m[d + "/" + q + "/" + method + "/" + start] = std::stod(lre);
        }
        return m;
    }();
    return c;
}

// Every value of every dataset at its committed grade (printed to one decimal, so 0.1 below).
TEST(NistCertification, EveryValueAtItsCommittedGrade) {
    ASSERT_FALSE(CommittedGrades().empty());
    const std::pair<const char*, std::vector<TStRDGrade> (*)(const TStRD&)> families[] = {
        {"univ", CertifyUnivariate},
        {"linreg", CertifyLinear},
        {"anova", CertifyAnova},
        {"nonlin", [](const TStRD& D) { return CertifyNonlinear(D); }},
    };
    for (const auto& [folder, certify] : families)
        for (const TStRD& d : Family(folder))
            for (const TStRDGrade& g : certify(d)) {
                const std::string key = g.Dataset + "/" + g.Quantity + "/" + g.Method + "/" + std::to_string(g.Start);
                const auto it = CommittedGrades().find(key);
                ASSERT_NE(it, CommittedGrades().end()) << key;
                EXPECT_GE(g.LRE, it->second - 0.1) << key;
            }
}

// No minimizer may end above its start: every problem from both starts with every method ends
// at a finite residual sum of squares no larger than the start's (BFGS once went from 1487 to
// 90,496 on Chwirut2, Marquardt to NaN on MGH17 and BoxBOD), and the outcome reports that sum.
TEST(NistCertification, NoMinimizerEndsAboveItsStart) {
    const auto problems = Family("nonlin");
    ASSERT_EQ(problems.size(), 27u);
    for (const TStRD& d : problems)
        for (int start = 1; start <= 2; ++start)
            for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
                const auto grades = CertifyNonlinear(d, m, start);
                const TStRDGrade& rss = grades.back();
                ASSERT_EQ(rss.Quantity, "RSS");
                SCOPED_TRACE(d.Name + " from start " + std::to_string(start) + " by " + rss.Method);
                ASSERT_TRUE(std::isfinite(rss.StartRSS));
                EXPECT_TRUE(std::isfinite(rss.Computed));
                EXPECT_LE(rss.Computed, rss.StartRSS);
                EXPECT_NEAR(rss.Outcome.FMin, rss.Computed, 1e-9 * rss.Computed);
                EXPECT_NE(rss.Outcome.Stop, msNonFinite);
            }
}

}  // namespace
}  // namespace Tesmora
