// NIST certification: runs every StRD dataset through the toolkit and prints the log relative
// error (correct significant digits) of every certified value beside its ceiling, the LRE that
// the exact solution of the same double-rounded input reaches.
//
//   nist_certify [--markdown | --grades] [data folder, default data/nist]
//                [ceilings, default tests/data/nist_ceilings.csv]
//
// The plain listing has every value; --markdown prints the README's summary tables (per dataset
// the smallest LRE of each group of values, "LRE (ceiling)"). Nonlinear problems: the smallest
// LRE over the coefficients for each minimizer and start, and the RSS of the best run. --grades
// prints every value's LRE as "dataset,quantity,method,start,LRE" lines, the committed grades
// (tests/data/nist_grades.csv) that tests/statistics/NistCertify_test.cpp holds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tesmora/NistCertify.h>
#include <tesmora/StRD.h>

using namespace Tesmora;

namespace {

using TCeilings = std::map<std::string, double>;

// "dataset,quantity,ceiling" lines; # starts a comment.
TCeilings ReadCeilings(const std::string& FileName) {
    TCeilings c;
    std::ifstream in(FileName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream s(line);
        std::string dataset, quantity, value;
        if (std::getline(s, dataset, ',') && std::getline(s, quantity, ',') && std::getline(s, value, ','))
            c[dataset + "/" + quantity] = std::stod(value);
    }
    return c;
}

double CeilingOf(const TCeilings& C, const std::string& Dataset, const std::string& Quantity) {
    const auto it = C.find(Dataset + "/" + Quantity);
    return it == C.end() ? -1 : it->second;
}

std::string Num(double V) {
    if (V < 0) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", V);
    return buf;
}

std::vector<TStRD> Family(const std::string& Folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Folder))
        if (e.path().extension() == ".dat") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<TStRD> d;
    for (const std::string& f : files) d.push_back(ReadStRD(f));
    return d;
}

// Smallest LRE and smallest ceiling over the grades whose quantity passes Pick.
template <class Pick>
std::string Group(const std::vector<TStRDGrade>& G, const TCeilings& C, Pick P) {
    double lre = 99, ceil = 99;
    for (const TStRDGrade& g : G)
        if (P(g.Quantity)) {
            lre = std::min(lre, g.LRE);
            ceil = std::min(ceil, CeilingOf(C, g.Dataset, g.Quantity));
        }
    if (lre == 99) return "-";
    return Num(lre) + " (" + Num(ceil) + ")";
}

void Plain(const char* Title, const std::vector<TStRD>& Sets, const TCeilings& C,
           std::vector<TStRDGrade> (*Run)(const TStRD&)) {
    std::printf("\n%s\n%-10s %-12s %22s %6s %7s\n", Title, "Dataset", "Value", "Computed", "LRE", "Ceiling");
    for (const TStRD& d : Sets)
        for (const TStRDGrade& g : Run(d))
            std::printf("%-10s %-12s %22.15e %6.1f %7s\n", g.Dataset.c_str(), g.Quantity.c_str(), g.Computed, g.LRE,
                        Num(CeilingOf(C, g.Dataset, g.Quantity)).c_str());
}

void MarkdownPlain(const std::vector<TStRD>& Sets, const TCeilings& C, std::vector<TStRDGrade> (*Run)(const TStRD&),
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& Columns) {
    std::printf("\n| Dataset |");
    for (const auto& col : Columns) std::printf(" %s |", col.first.c_str());
    std::printf("\n|---|");
    for (std::size_t k = 0; k < Columns.size(); ++k) std::printf("---|");
    std::printf("\n");
    for (const TStRD& d : Sets) {
        const auto grades = Run(d);
        std::printf("| %s |", d.Name.c_str());
        for (const auto& col : Columns)
            std::printf(" %s |", Group(grades, C, [&](const std::string& q) {
                                     for (const std::string& prefix : col.second)
                                         if (prefix.back() == '*' ? q.rfind(prefix.substr(0, prefix.size() - 1), 0) == 0 : q == prefix)
                                             return true;
                                     return false;
                                 }).c_str());
        std::printf("\n");
    }
}

void Nonlinear(const std::vector<TStRD>& Sets, const TCeilings& C, bool Markdown) {
    if (Markdown)
        std::printf("\n| Dataset | Start | Simplex | BFGS | Marquardt | TrustRegion | RSS (best run) | ceiling: coefficients, RSS |\n"
                    "|---|---|---|---|---|---|---|---|\n");
    else
        std::printf("\nNonlinear regression (smallest coefficient LRE; RSS of the best run)\n%-10s %5s %8s %8s %10s %12s %6s %8s %8s\n",
                    "Dataset", "Start", "Simplex", "BFGS", "Marquardt", "TrustRegion", "RSS", "Ceiling", "RSS ceil");
    for (const TStRD& d : Sets) {
        double ceil = 99;
        for (const TStRDParameter& p : d.Parameters) ceil = std::min(ceil, CeilingOf(C, d.Name, p.Name));
        for (int start = 1; start <= 2; ++start) {
            double best[4];
            double bestRss = 0, bestMin = -1;
            for (TOptMethod m : {optSimplex, optBFGS, optMarquardt, optTrustRegion}) {
                const auto grades = CertifyNonlinear(d, m, start);
                double mn = 99;
                for (const auto& g : grades)
                    if (g.Quantity != "RSS") mn = std::min(mn, g.LRE);
                best[m] = mn;
                if (mn > bestMin) {
                    bestMin = mn;
                    bestRss = grades.back().LRE;
                }
            }
            const std::string rssCeil = Num(CeilingOf(C, d.Name, "RSS"));
            if (Markdown)
                std::printf("| %s | %d | %s | %s | %s | %s | %s | %s, %s |\n", d.Name.c_str(), start,
                            Num(best[0]).c_str(), Num(best[1]).c_str(), Num(best[2]).c_str(), Num(best[3]).c_str(),
                            Num(bestRss).c_str(), Num(ceil).c_str(), rssCeil.c_str());
            else
                std::printf("%-10s %5d %8.1f %8.1f %10.1f %12.1f %6.1f %8s %8s\n", d.Name.c_str(), start, best[0],
                            best[1], best[2], best[3], bestRss, Num(ceil).c_str(), rssCeil.c_str());
        }
    }
}

void Grades(const std::vector<TStRD>& Sets, std::vector<TStRDGrade> (*Run)(const TStRD&)) {
    for (const TStRD& d : Sets)
        for (const TStRDGrade& g : Run(d))
            std::printf("%s,%s,%s,%d,%.1f\n", g.Dataset.c_str(), g.Quantity.c_str(), g.Method.c_str(), g.Start, g.LRE);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool markdown = !args.empty() && args.front() == "--markdown";
    const bool grades = !args.empty() && args.front() == "--grades";
    if (markdown || grades) args.erase(args.begin());
    const std::string folder = args.size() > 0 ? args[0] : "data/nist";
    const std::string ceilings = args.size() > 1 ? args[1] : "tests/data/nist_ceilings.csv";
    try {
        const TCeilings c = ReadCeilings(ceilings);
        const auto univ = Family(folder + "/univ");
        const auto lin = Family(folder + "/linreg");
        const auto anova = Family(folder + "/anova");
        const auto nonlin = Family(folder + "/nonlin");
        if (grades) {
            std::printf("# LRE of every certified value, measured by nist_certify --grades\n"
                        "# dataset,quantity,method,start,lre\n");
            Grades(univ, CertifyUnivariate);
            Grades(lin, CertifyLinear);
            Grades(anova, CertifyAnova);
            Grades(nonlin, [](const TStRD& D) { return CertifyNonlinear(D); });
            return 0;
        }
        if (markdown) {
            MarkdownPlain(univ, c, CertifyUnivariate, {{"mean", {"Mean"}}, {"standard deviation", {"StdDev"}}, {"lag-1 autocorrelation", {"AutoCorr"}}});
            MarkdownPlain(lin, c, CertifyLinear,
                          {{"coefficients", {"B*"}}, {"their standard deviations", {"SD(*"}}, {"residual SD", {"ResidualSD"}}, {"R²", {"R2"}}});
            MarkdownPlain(anova, c, CertifyAnova,
                          {{"df", {"DF*"}}, {"sums of squares", {"SS*"}}, {"mean squares", {"MS*"}}, {"F", {"F"}}, {"R²", {"R2"}}, {"residual SD", {"ResidualSD"}}});
        } else {
            Plain("Univariate summary statistics", univ, c, CertifyUnivariate);
            Plain("Linear regression", lin, c, CertifyLinear);
            Plain("One-way analysis of variance", anova, c, CertifyAnova);
        }
        Nonlinear(nonlin, c, markdown);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nist_certify: %s\n", e.what());
        return 1;
    }
    return 0;
}
