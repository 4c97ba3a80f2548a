#!/usr/bin/env python3
"""Writes the demo's function list: one line per public routine of the libraries.

    list_functions.py --output List_Functions.txt HEADER...

Each line is the unit, a tab, the routine's name, a tab and a one-line description. The unit is
the header's base name. Routines are the free functions declared at namespace scope of a public header (classes,
their members, type aliases, variables, operators and the detail namespace are left out);
overloads share one line. The description is derived from the name where it follows a known
pattern (distribution functions, random generators) or is in a small table of the usual names;
failing that, it is the first sentence of the comment block directly above the first
declaration of the name, or of the comment above a later overload; failing that, the heading of
the header section the name is declared in. Comments are read as the reader of the header sees
them: the escapes of C++ string literals they quote (\" and \\) are undone, and a sentence ends
only outside parentheses and quotes.

The build runs this at every change of a header, so the list always matches the libraries.
"""
import argparse
import os
import re
import sys

DISTRIBUTIONS = {
    "Normal": "normal", "LogNormal": "log-normal", "Student": "Student t", "ChiSquare": "chi-square",
    "F": "F", "Gamma": "gamma", "Beta": "beta", "Weibull": "Weibull", "Binom": "binomial",
    "Binomial": "binomial", "HypGeometric": "hypergeometric", "Poisson": "Poisson",
    "NegBinom": "negative binomial", "Exp": "exponential", "Exponential": "exponential",
    "Uniform": "continuous uniform", "UniformD": "discrete uniform", "Exponent": "exponential", "Bernoulli": "Bernoulli",
    "Geometric": "geometric", "Cauchy": "Cauchy", "Rayleigh": "Rayleigh", "Laplace": "Laplace",
    "Logistic": "logistic", "Maxwell": "Maxwell", "Triangular": "triangular", "Erlang": "Erlang",
    "Gumbel": "Gumbel", "Pareto": "Pareto",
}

MODELS = {
    "Line": "straight-line", "Exp": "exponential", "Power": "power", "MulLin": "multiple linear",
    "Poly": "polynomial", "Rational": "rational", "Log": "logarithmic",
}

MATH_NAMES = {
    "Ln": "natural logarithm", "Log10": "base-10 logarithm", "Log2": "base-2 logarithm",
    "Exp": "exponential function", "Exp2": "2 raised to a power", "Power": "base raised to a real power",
    "IntPower": "base raised to an integer power", "Sin": "sine", "Cos": "cosine", "Tan": "tangent",
    "ArcTan": "arc tangent", "ArcTan2": "arc tangent of Y/X in the quadrant of (X, Y)",
    "SinCos": "sine and cosine in one call", "Sgn": "sign of a number (-1, 0 or 1)",
    "CopySign": "magnitude of the first argument with the sign of the second", "Trunc": "integer part",
    "Frac": "fractional part", "Ceil": "smallest integer not below x", "Floor": "largest integer not above x",
    "Min": "smaller of two values", "Max": "larger of two values", "Swap": "exchanges two values",
    "IsNan": "true for NaN", "IsInf": "true for an infinity", "IsNanOrInf": "true for NaN or an infinity",
    "Gamma": "gamma function", "GammaLn": "natural logarithm of the gamma function",
    "Sign": "complex sign (z/|z|)", "CSqrt": "complex square root", "CplxDivReal": "complex number divided by a real",
    "CplxEqual": "equality of two complex numbers", "CplxLess": "ordering of complex numbers (less)",
    "CplxGreater": "ordering of complex numbers (greater)", "nspzSet": "complex number from its two parts",
    "nspzAdd": "complex sum", "nspzSub": "complex difference", "nspzMpy": "complex product",
    "nspzDiv": "complex quotient", "CreateIt": "takes vectors or matrices from the pool of temporaries",
    "FreeIt": "returns vectors or matrices to the pool of temporaries",
    "StrToVal": "number read from text", "StrToCplx": "complex number read from text",
    "ReadValue": "reads the next number of a delimited text",
    "ReadCplx": "reads the next complex number of a delimited text",
    "CplxToStr": "complex number as text", "FormatCplx": "complex number as text, by format patterns",
    "SetDecimalSeparator": "sets the decimal separator of text conversions",
    "PoolStats": "counts of the pool of temporaries (in use, free)",
    "MeanG": "geometric mean", "MeanH": "harmonic mean", "MeanT": "trimmed mean",
    "RangeCols": "range (maximum - minimum) of every column", "RangeRows": "range (maximum - minimum) of every row",
    "StdCols": "standard deviation of every column", "StdRows": "standard deviation of every row",
    "SignTest": "sign test of the median", "FullFactDesign": "full factorial design",
    "QCXChart": "X-bar control chart: sample means with centre line and control limits",
    "QCRChart": "R control chart: sample ranges with centre line and control limits",
    "QCSChart": "S control chart: sample standard deviations with centre line and control limits",
    "QCPChart": "P attribute chart: fraction nonconforming per sample with its limits",
    "QCNPChart": "NP attribute chart: number nonconforming per sample with its limits",
    "QCUChart": "U attribute chart: defects per unit with their limits",
    "QCCChart": "C attribute chart: defects per sample with their limits",
}

SECTION = re.compile(r"^\s*//\s*[-=]{5,}\s*(.*?)\s*$")
# Plain and Doxygen (///) comments alike; the Doxygen member-group markers carry no text.
COMMENT = re.compile(r"^\s*///?(?!<)(.*)$")
GROUP_MARKER = re.compile(r"^\s*///\s*@[{}]\s*$")
# The export markers around a public header's declarations (TesmoraExport.h).
EXPORT_MARKER = re.compile(r"^\s*TESMORA_EXPORT_(BEGIN|END)\s*$")
SKIP_STARTS = ("using", "typedef", "static_assert", "namespace", "class", "struct", "enum", "union",
               "extern", "friend", "#")


def unescape(text):
    """The comment as a reader sees it: the escapes of quoted C++ literals undone."""
    return re.sub(r'\\(["\\\'<>])', r"\1", text)


def first_sentence(text):
    """The text up to the first ".", ":" or ";" that ends a word outside parentheses and quotes."""
    text = " ".join(unescape(text).split())
    depth = 0
    quoted = False
    for i, ch in enumerate(text):
        if ch == '"':
            quoted = not quoted
        elif quoted:
            continue
        elif ch in "([":
            depth += 1
        elif ch in ")]":
            depth = max(0, depth - 1)
        elif ch in ".:;" and depth == 0 and (i + 1 == len(text) or text[i + 1] == " "):
            return text[:i].strip()
    return text.strip()


def name_description(unit, name):
    for suffix, what in (("CCDFInv", "quantile function of the upper tail (inverse of CCDF) of the %s distribution"),
                         ("CCDF", "upper tail P(X > x) (complementary CDF) of the %s distribution"),
                         ("CDFInv", "quantile function (inverse CDF) of the %s distribution"),
                         ("CDF", "cumulative distribution function of the %s distribution"),
                         ("PDF", "probability density (or mass) function of the %s distribution")):
        if name.endswith(suffix) and name[:-len(suffix)] in DISTRIBUTIONS:
            return what % DISTRIBUTIONS[name[:-len(suffix)]]
    if name.startswith("MV") and name[2:] in DISTRIBUTIONS:
        return "mean and variance of the %s distribution" % DISTRIBUTIONS[name[2:]]
    if name.startswith("Random") and name[6:] in DISTRIBUTIONS:
        return "random values of the %s distribution" % DISTRIBUTIONS[name[6:]]
    if name.endswith("Fit") and name[:-3] in DISTRIBUTIONS and unit != "RegModels":
        return "estimates of the %s distribution's parameters" % DISTRIBUTIONS[name[:-3]]
    for suffix, what in (("Eval", "value of the %s regression model"),
                         ("Deriv", "derivatives of the %s regression model by its coefficients"),
                         ("Fit", "closed-form fit of the %s regression model")):
        if name.endswith(suffix) and name[:-len(suffix)] in MODELS:
            return what % MODELS[name[:-len(suffix)]]
    return MATH_NAMES.get(name)


def strip_strings(line):
    return re.sub(r'"(\\.|[^"\\])*"', '""', re.sub(r"'(\\.|[^'\\])*'", "''", line))


def parse_header(path):
    """Yields (name, comment, section) for each free function declared in the header."""
    unit_lines = open(path, encoding="utf-8").read().splitlines()
    # Scope stack: True for a namespace scope whose declarations are listed.
    scopes = []
    section = ""
    comment = []          # the comment block directly above the statement being read
    statement = ""
    statement_comment = None
    in_block_comment = False
    for raw in unit_lines:
        line = raw
        if in_block_comment:
            if "*/" not in line:
                continue
            line = line[line.index("*/") + 2:]
            in_block_comment = False
        if GROUP_MARKER.match(line) or EXPORT_MARKER.match(line):
            continue
        m = SECTION.match(line)
        if m and not statement.strip():
            section = m.group(1)
            comment = []
            continue
        m = COMMENT.match(line)
        if m and not statement.strip():
            comment.append(m.group(1).strip())
            continue
        if not line.strip():
            if not statement.strip():
                comment = []
            continue
        code = strip_strings(line)
        code = re.sub(r"/\*.*?\*/", " ", code)
        if "/*" in code:
            code = code[:code.index("/*")]
            in_block_comment = True
        if "//" in code:
            code = code[:code.index("//")]
        if code.lstrip().startswith("#"):
            comment = []
            continue
        listed = bool(scopes) and all(scopes)
        for ch in code:
            if scopes and scopes[-1] is None:
                # inside a body that is not a namespace: count braces only
                if ch == "{":
                    scopes.append(None)
                elif ch == "}":
                    scopes.pop()
                continue
            if ch == "{":
                head = statement.strip()
                m = re.match(r"^(inline\s+)?namespace\s+([\w:]*)\s*$", head)
                if m:
                    names = [n for n in m.group(2).split("::") if n]
                    scopes.append(not any(n == "detail" for n in names))
                else:
                    if listed and "(" in head:
                        yield from declared(head, statement_comment, section)
                    scopes.append(None)
                statement = ""
                statement_comment = None
                comment = []
            elif ch == "}":
                if scopes:
                    scopes.pop()
                statement = ""
                comment = []
            elif ch == ";":
                head = statement.strip()
                if bool(scopes) and all(scopes) and "(" in head:
                    yield from declared(head, statement_comment, section)
                statement = ""
                statement_comment = None
                comment = []
            else:
                if not statement.strip() and not ch.isspace():
                    statement_comment = list(comment)
                statement += ch
            listed = bool(scopes) and all(s for s in scopes)
        statement += " "


def declared(head, comment, section):
    head = re.sub(r"\[\[.*?\]\]", " ", head).strip()
    if head.startswith(SKIP_STARTS) or "operator" in head:
        return
    if head.startswith("template"):
        head = re.sub(r"^template\s*<.*?>\s*", "", head)
    m = re.match(r"^[^(]*?\b([A-Za-z_]\w*)\s*\(", head)
    if not m:
        return
    before = head[:m.start(1)].strip()
    if not before:  # a call or a constructor, not a declaration with a return type
        return
    yield m.group(1), " ".join(comment or []), section


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--output", required=True)
    ap.add_argument("headers", nargs="*")
    args = ap.parse_args()

    entries = {}  # (unit, name) -> [own comment of the first declaration, other comments, section]
    for path in args.headers:
        unit = os.path.splitext(os.path.basename(path))[0]
        for name, comment, section in parse_header(path):
            key = (unit, name)
            if key not in entries:
                entries[key] = [comment, "", section]
            elif comment and not entries[key][1]:
                entries[key][1] = comment

    lines = []
    for (unit, name), (own, other, section) in sorted(entries.items(), key=lambda e: (e[0][0].lower(), e[0][1].lower(), e[0][1])):
        text = name_description(unit, name) or (first_sentence(own) if own else None) \
            or (first_sentence(other) if other else None) or (section[:1].upper() + section[1:]) or unit
        text = text.replace("\t", " ")
        lines.append("%s\t%s\t%s" % (unit, name, text[:1].upper() + text[1:]))

    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))
    os.replace(tmp, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
