// Reader of NIST StRD files (see StRD.h for the irregularities it accepts).
#include <tesmora/StRD.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Tesmora {

namespace {

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : Text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Tokens(const std::string& Line) {
    std::vector<std::string> t;
    std::istringstream in(Line);
    std::string s;
    while (in >> s) t.push_back(s);
    return t;
}

// A value marked "(exact)" (NumAcc1), and a whole number written without a decimal point (the
// degrees of freedom), count as known to full double precision.
constexpr int ExactDigits = 15;

// A number token as NIST writes it ("-0.358191792925910E-01", "10.07E0", "1E0"), with its
// count of significant digits; false for anything else.
bool ParseNumber(const std::string& Token, TStRDValue& Out) {
    if (Token.empty()) return false;
    const char* first = Token.data();
    const char* last = first + Token.size();
    if (*first == '+') ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr != last) return false;
    int digits = 0;
    int printed = 0;
    bool leading = true;
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (c == 'e' || c == 'E') break;
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        ++printed;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    // A certified zero ("0.000000000000000") is graded by its absolute error, to the decimals printed.
    if (v == 0) digits = printed;
    if (Token.find_first_of(".eE") == std::string::npos) digits = ExactDigits;
    Out.Value = v;
    Out.Digits = digits;
    return true;
}

// The numbers at the end of a token list (in order), stopping at the first non-number from the back.
std::vector<TStRDValue> TrailingNumbers(const std::vector<std::string>& T) {
    std::vector<TStRDValue> nums;
    auto end = T.rend();
    auto it = T.rbegin();
    const bool exact = it != end && *it == "(exact)";
    if (exact) ++it;
    for (; it != end; ++it) {
        TStRDValue v;
        if (!ParseNumber(*it, v)) break;
        if (exact) v.Digits = ExactDigits;
        nums.push_back(v);
    }
    std::reverse(nums.begin(), nums.end());
    return nums;
}

bool Contains(const std::string& S, const char* Part) { return S.find(Part) != std::string::npos; }

// "… lines 61 to 74 …" → (61, 74).
bool LineRange(const std::string& Line, int& From, int& To) {
    const auto pos = Line.find("lines");
    if (pos == std::string::npos) return false;
    const std::vector<std::string> t = Tokens(Line.substr(pos + 5));
    if (t.size() < 3 || t[1] != "to") return false;
    std::string to = t[2];
    while (!to.empty() && !std::isdigit(static_cast<unsigned char>(to.back()))) to.pop_back();
    const auto r1 = std::from_chars(t[0].data(), t[0].data() + t[0].size(), From);
    const auto r2 = std::from_chars(to.data(), to.data() + to.size(), To);
    return r1.ec == std::errc() && r2.ec == std::errc();
}

bool IsParameterName(const std::string& T, char Letter) {
    if (T.size() < 2 || T[0] != Letter) return false;
    return std::all_of(T.begin() + 1, T.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

TStRDValue TStRD::Get(const std::string& Key) const {
    const auto it = Certified.find(Key);
    return it == Certified.end() ? TStRDValue{} : it->second;
}

std::vector<double> TStRD::Column(int Col) const {
    std::vector<double> c;
    c.reserve(Data.size());
    for (const auto& row : Data) c.push_back(Col >= 0 && static_cast<std::size_t>(Col) < row.size() ? row[static_cast<std::size_t>(Col)] : NAN);
    return c;
}

TStRD ParseStRD(const std::string& Text, const std::string& Name) {
    TStRD d;
    d.Name = Name;
    d.Lines = SplitLines(Text);
    int dataFrom = 0, dataTo = -1;
    for (const std::string& line : d.Lines) {
        if (Contains(line, "Data") && Contains(line, "lines") && dataTo < 0) LineRange(line, dataFrom, dataTo);
    }
    if (dataTo < dataFrom || dataFrom <= 0) ERaise("StRD: no data in " + Name);
    const int headerEnd = std::min<int>(dataFrom - 1, static_cast<int>(d.Lines.size()));

    std::string previous;
    for (int i = 0; i < headerEnd; ++i) {
        const std::string& line = d.Lines[static_cast<std::size_t>(i)];
        const std::vector<std::string> t = Tokens(line);
        if (t.empty()) continue;
        const std::vector<TStRDValue> nums = TrailingNumbers(t);
        if (t[0] == "Procedure:") {
            d.Procedure = line.substr(line.find(':') + 1);
            d.Procedure.erase(0, d.Procedure.find_first_not_of(' '));
            while (!d.Procedure.empty() && d.Procedure.back() == ' ') d.Procedure.pop_back();
        } else if (t[0] == "Stat" && Contains(line, "Univariate")) {
            d.Procedure = "Univariate";
        } else if (IsParameterName(t[0], 'B') && nums.size() == 2 && t.size() == 3) {
            d.Parameters.push_back({t[0], {}, {}, nums[0], nums[1]});
        } else if (IsParameterName(t[0], 'b') && t.size() >= 6 && t[1] == "=" && nums.size() == 4) {
            d.Parameters.push_back({t[0], nums[0], nums[1], nums[2], nums[3]});
        } else if (Contains(line, "Sample Mean") && !nums.empty()) {
            d.Certified["Mean"] = nums.back();
        } else if (Contains(line, "Sample Standard Deviation") && !nums.empty()) {
            d.Certified["StdDev"] = nums.back();
        } else if (Contains(line, "Autocorrelation") && !nums.empty()) {
            d.Certified["AutoCorr"] = nums.back();
        } else if (Contains(line, "Residual Sum of Squares") && !nums.empty()) {
            d.Certified["RSS"] = nums.back();
        } else if (Contains(line, "Standard Deviation") && !nums.empty() &&
                   (Contains(line, "Residual") || Contains(previous, "Residual"))) {
            d.Certified["ResidualSD"] = nums.back();
        } else if (Contains(line, "R-Squared") && !nums.empty()) {
            d.Certified["R2"] = nums.back();
        } else if ((t[0] == "Regression" || t[0] == "Between") && nums.size() >= 3) {
            const std::string what = t[0] == "Regression" ? "Regression" : "Between";
            const std::size_t k = nums.size() >= 4 ? nums.size() - 4 : nums.size() - 3;
            d.Certified["DF" + what] = nums[k];
            d.Certified["SS" + what] = nums[k + 1];
            d.Certified["MS" + what] = nums[k + 2];
            if (k + 3 < nums.size()) d.Certified["F"] = nums[k + 3];
        } else if ((t[0] == "Residual" || t[0] == "Within") && nums.size() >= 3) {
            const std::string what = t[0] == "Residual" ? "Residual" : "Within";
            const std::size_t k = nums.size() - 3;
            d.Certified["DF" + what] = nums[k];
            d.Certified["SS" + what] = nums[k + 1];
            d.Certified["MS" + what] = nums[k + 2];
        }
        previous = line;
    }

    const int last = std::min<int>(dataTo, static_cast<int>(d.Lines.size()));
    for (int i = dataFrom - 1; i < last; ++i) {
        const std::vector<std::string> t = Tokens(d.Lines[static_cast<std::size_t>(i)]);
        if (t.empty()) continue;
        std::vector<double> row;
        bool numeric = true;
        for (const std::string& s : t) {
            TStRDValue v;
            if (!ParseNumber(s, v)) {
                numeric = false;
                break;
            }
            row.push_back(v.Value);
        }
        if (numeric) d.Data.push_back(std::move(row));
    }
    if (d.Data.empty()) ERaise("StRD: no data in " + Name);
    return d;
}

TStRD ReadStRD(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) ERaise("StRD: cannot read " + FileName);
    std::ostringstream text;
    text << in.rdbuf();
    std::string name = FileName;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return ParseStRD(text.str(), name);
}

double LogRelativeError(double Computed, double Certified, int Digits) {
    if (!std::isfinite(Computed)) return 0;
    const double err = Certified != 0 ? std::fabs(Computed - Certified) / std::fabs(Certified) : std::fabs(Computed);
    if (err == 0) return Digits;
    const double lre = -std::log10(err);
    return std::clamp(lre, 0.0, static_cast<double>(Digits));
}

double LogRelativeError(double Computed, const TStRDValue& Certified) {
    return LogRelativeError(Computed, Certified.Value, Certified.Digits);
}

}  // namespace Tesmora
