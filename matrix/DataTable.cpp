// Delimited text in and out (see DataTable.h for the format).
//
// Reading runs in one pass over blocks of 1 MiB, so a file is never held in memory whole: the
// block buffer holds whole records only, a record that runs past the end of the block moves to
// the front and the block is refilled behind it (growing up to the longest line allowed). A
// record's end is found first (a newline outside quotes: one memchr when the record has no
// quote, a scan when it has), then its fields are split and doubled quotes are undone in place.
//
// The values go into chunks of 4 MiB mapped on their own; when the last line is read the matrix
// is sized once and every chunk is copied in and unmapped at once, so the peak is the values'
// own memory plus one chunk and the block buffer, whatever the number of rows (no growing array
// that doubles and copies).
//
// Numbers: std::from_chars, which rounds to nearest with ties to even (correct rounding of the
// decimal text, however many digits), and is independent of the C locale (a Qt program sets
// LC_NUMERIC from the environment, which strtod would follow). It does not take a leading '+'
// and gives no value when the result leaves the double range; both are handled here.
// Writing: std::to_chars without a precision, the shortest text that reads back to the same bits.
#include <tesmora/DataTable.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TESMORA_CHUNKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESMORA_CHUNKS_ON_HEAP 1
#endif
#endif

namespace Tesmora {

namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 20;
// No line longer than this is read whatever the options say (it keeps the buffer arithmetic
// far from overflow).
constexpr std::size_t MaxLineCap = std::size_t{1} << 40;

[[noreturn]] void ReadError(const std::string& Msg) { ERaise("ReadDelimited: " + Msg); }
[[noreturn]] void WriteError(const std::string& Msg) { ERaise("WriteDelimited: " + Msg); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Quoted(std::string_view s) {
    // Long texts are cut in messages; the line and column say where the rest is.
    constexpr std::size_t Shown = 60;
    std::string Text(s.substr(0, Shown));
    if (s.size() > Shown) Text += "...";
    return "\"" + Text + "\"";
}

std::string CharName(char c) {
    if (c == '\t') return "tab";
    return std::string("'") + c + "'";
}

// ---------------------------------------------------------------- numbers

// Direction of a number that from_chars found out of range: the decimal exponent of its leading
// nonzero digit (positive: too large; else too small).
bool Overflows(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    long digitsBefore = 0;  // integer digits after the leading zeros
    long zerosAfter = 0;    // fraction zeros before the first nonzero digit (when no integer digits)
    bool seenNonzero = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (s[i] != '0') seenNonzero = true;
        if (seenNonzero) ++digitsBefore;
    }
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (!seenNonzero && s[i] == '0') ++zerosAfter;
            if (s[i] != '0') seenNonzero = true;
        }
    }
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    const long leading = digitsBefore > 0 ? digitsBefore - 1 + exponent : -1 - zerosAfter + exponent;
    return leading > 0;
}

// One cell as a number: blanks around it already removed. False when the text is not a number.
bool ParseNumber(std::string_view s, char decimal, double& value) {
    if (s.empty()) return false;
    char local[128];
    std::string longer;
    if (decimal != '.') {
        // A decimal comma: the converter knows only the point, so the text is copied with the
        // comma replaced; a point in it is then no number.
        char* copy = local;
        if (s.size() > sizeof local) {
            longer.resize(s.size());
            copy = longer.data();
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '.') return false;
            copy[i] = s[i] == decimal ? '.' : s[i];
        }
        s = std::string_view(copy, s.size());
    }
    const char* first = s.data();
    const char* last = first + s.size();
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-' || *first == '+') return false;
    }
    // Hexadecimal ("0x1A", "-0x1.8p3"), as C and R read it.
    const char* digits = *first == '-' ? first + 1 : first;
    if (last - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        // A hexadecimal mantissa starts with a digit or the point; from_chars would also take
        // "nan" and "inf" after the prefix, which no reader spells as a hexadecimal number.
        if (!std::isxdigit(static_cast<unsigned char>(digits[2])) && digits[2] != '.') return false;
        const auto [end, error] = std::from_chars(digits + 2, last, value, std::chars_format::hex);
        if (end != last) return false;
        if (error == std::errc::result_out_of_range) {
            // The binary exponent's sign tells overflow from underflow.
            const std::string_view rest(digits, static_cast<std::size_t>(last - digits));
            const std::size_t p = rest.find_first_of("pP");
            value = p != std::string_view::npos && p + 1 < rest.size() && rest[p + 1] == '-' ? 0.0 : INF;
        } else if (error != std::errc{}) {
            return false;
        }
        if (digits != first) value = -value;
        return true;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last) return false;
    if (error == std::errc::result_out_of_range) {
        const bool negative = *first == '-';
        value = Overflows(s) ? (negative ? -INF : INF) : (negative ? -0.0 : 0.0);
    } else if (error != std::errc{}) {
        return false;
    }
    if (value != value) value = NAN;  // the library's one NaN, whatever sign the text had
    return true;
}

std::string NumberText(double v, char decimal) {
    if (v != v) return "";
    if (v == INF) return "Inf";
    if (v == -INF) return "-Inf";
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string Text(buffer, result.ptr);
    if (decimal != '.') std::replace(Text.begin(), Text.end(), '.', decimal);
    return Text;
}

// ---------------------------------------------------------------- text checks

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        std::uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) follow = 1, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) follow = 2, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) follow = 3, code = c & 0x07;
        else return false;
        if (i + follow >= s.size()) return false;
        for (int k = 1; k <= follow; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
        if (code < Least[follow] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += follow + 1;
    }
    return true;
}

class TMissing {
public:
    explicit TMissing(const std::vector<std::string>& Tokens) : FTokens(Tokens) {
        for (const auto& t : Tokens) {
            if (t.empty()) FEmpty = true;
            else FFirst[static_cast<unsigned char>(t[0])] = true;
        }
    }
    // Text with blanks around it removed.
    bool Is(std::string_view s) const {
        if (s.empty()) return FEmpty;
        if (!FFirst[static_cast<unsigned char>(s[0])]) return false;
        for (const auto& t : FTokens)
            if (s == t) return true;
        return false;
    }

private:
    const std::vector<std::string>& FTokens;
    bool FEmpty = false;
    bool FFirst[256] = {};
};

void CheckOptions(const TDelimitedOptions& O, const char* Routine) {
    const std::string Prefix = std::string(Routine) + ": ";
    const char d = O.Delimiter;
    if (d == '\n' || d == '\r' || (d != 0 && d == O.Quote) || (d != 0 && d == O.DecimalSeparator))
        ERaise(Prefix + "the delimiter " + CharName(d) + " cannot be a line break, the quote or the decimal separator");
    if (O.DecimalSeparator != '.' && O.DecimalSeparator != ',')
        ERaise(Prefix + "the decimal separator must be '.' or ','");
    if (O.Quote == '\n' || O.Quote == '\r' || O.Quote == 0) ERaise(Prefix + "the quote character cannot be a line break or zero");
    if (O.MaxLineLength == 0) ERaise(Prefix + "MaxLineLength = 0");
}

// ---------------------------------------------------------------- bytes in

// Where the bytes come from: a file descriptor (read(2), no stream buffering between) or a stream.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Up to Count bytes into Data; 0 at the end. Raises when the source fails.
    virtual std::size_t Read(char* Data, std::size_t Count) = 0;
};

class TFileSource final : public TByteSource {
public:
    explicit TFileSource(const std::string& FileName) : FName(FileName) {
        FFile = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (FFile < 0) Fail(errno);
        struct stat Info {};
        if (::fstat(FFile, &Info) == 0 && S_ISDIR(Info.st_mode)) {
            ::close(FFile);
            FFile = -1;
            Fail(EISDIR);
        }
    }
    ~TFileSource() override {
        if (FFile >= 0) ::close(FFile);
    }
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;
    std::size_t Read(char* Data, std::size_t Count) override {
        for (;;) {
            const ssize_t Got = ::read(FFile, Data, Count);
            if (Got >= 0) return static_cast<std::size_t>(Got);
            if (errno != EINTR) Fail(errno);
        }
    }

private:
    [[noreturn]] void Fail(int Error) const { ReadError("cannot read " + Quoted(FName) + ": " + std::strerror(Error)); }
    std::string FName;
    int FFile = -1;
};

class TStreamSource final : public TByteSource {
public:
    explicit TStreamSource(std::istream& Stream) : FStream(Stream) {}
    std::size_t Read(char* Data, std::size_t Count) override {
        if (FStream.eof()) return 0;
        FStream.read(Data, static_cast<std::streamsize>(Count));
        if (FStream.bad()) ReadError("the stream could not be read");
        return static_cast<std::size_t>(FStream.gcount());
    }

private:
    std::istream& FStream;
};

struct TField {
    std::string_view Text;
    bool Quoted = false;
};

// Records of delimited text, one at a time, from a block buffer that holds whole records.
class TRecordReader {
public:
    TRecordReader(TByteSource& Source, const TDelimitedOptions& Options)
        : FSource(Source), FQuote(Options.Quote), FMaxLine(std::min(Options.MaxLineLength, MaxLineCap)),
          FComment(Options.CommentPrefix) {
        FBuffer.resize(std::min(BlockBytes, FMaxLine + 2));
        Fill();
        if (FEnd - FPos >= 3 && std::memcmp(FBuffer.data() + FPos, "\xEF\xBB\xBF", 3) == 0) FPos += 3;
    }

    // The first bytes, for detecting the delimiter.
    std::string_view Head() const { return {FBuffer.data() + FPos, FEnd - FPos}; }
    void SetDelimiter(char Delimiter) { FDelimiter = Delimiter; }
    // Line of the record Next returned last.
    long long Line() const noexcept { return FRecordLine; }

    // The next record's fields (views valid until the next call); false at the end.
    bool Next(std::vector<TField>& Fields) {
        for (;;) {
            std::size_t End = 0, Newlines = 0;
            if (!FindRecordEnd(End, Newlines)) return false;
            char* Start = FBuffer.data() + FPos;
            std::size_t Length = End - FPos;
            const std::size_t Next = End < FEnd ? End + 1 : End;  // past the newline
            FRecordLine = FLine;
            FLine += static_cast<long long>(Newlines) + (End < FEnd ? 1 : 0);
            FPos = Next;
            if (Length > 0 && Start[Length - 1] == '\r') --Length;
            if (Length > FMaxLine) TooLong();
            if (Length == 0) continue;  // a blank line
            if (!FComment.empty() && std::string_view(Start, Length).starts_with(FComment)) continue;
            Split(Start, Length, Fields);
            return true;
        }
    }

private:
    [[noreturn]] void TooLong() const {
        ReadError("line " + std::to_string(FRecordLine) + " is longer than " + std::to_string(FMaxLine) + " bytes");
    }

    // Moves the unread bytes to the front and reads behind them; false when nothing more came.
    bool Fill() {
        if (FEof) return false;
        if (FPos > 0) {
            std::memmove(FBuffer.data(), FBuffer.data() + FPos, FEnd - FPos);
            FEnd -= FPos;
            FPos = 0;
        }
        if (FEnd == FBuffer.size()) {
            // One record fills the block: the block grows, up to the longest line allowed.
            if (FBuffer.size() >= FMaxLine + 2) {
                FRecordLine = FLine;
                TooLong();
            }
            FBuffer.resize(std::min(FBuffer.size() * 2, FMaxLine + 2));
        }
        const std::size_t Got = FSource.Read(FBuffer.data() + FEnd, FBuffer.size() - FEnd);
        if (Got == 0) {
            FEof = true;
            return false;
        }
        if (const void* Zero = std::memchr(FBuffer.data() + FEnd, 0, Got)) {
            const char* At = static_cast<const char*>(Zero);
            const long long Line = FLine + std::count(static_cast<const char*>(FBuffer.data() + FPos), At, '\n');
            ReadError("line " + std::to_string(Line) + " holds a zero byte: this is not a text file");
        }
        FEnd += Got;
        return true;
    }

    // End (the newline, or FEnd at the end of the text) of the record at FPos, and the newlines
    // inside its quotes. Refills as needed; false when no bytes are left.
    bool FindRecordEnd(std::size_t& End, std::size_t& Newlines) {
        for (;;) {
            if (FPos == FEnd && !Fill()) return false;
            if (ScanRecord(End, Newlines)) return true;
            if (!Fill()) {
                // The text ends inside the record.
                if (ScanRecord(End, Newlines)) return true;
                if (OpenQuote) {
                    FRecordLine = FLine;
                    ReadError("line " + std::to_string(FLine) + ": a quoted field is not closed");
                }
                End = FEnd;
                return true;
            }
        }
    }

    // True when the record's end lies in the buffer.
    bool ScanRecord(std::size_t& End, std::size_t& Newlines) {
        const char* Base = FBuffer.data();
        const char* Begin = Base + FPos;
        const char* Stop = Base + FEnd;
        Newlines = 0;
        OpenQuote = false;
        const char* NewLine = static_cast<const char*>(std::memchr(Begin, '\n', Stop - Begin));
        const char* Limit = NewLine != nullptr ? NewLine : Stop;
        if (std::memchr(Begin, FQuote, Limit - Begin) == nullptr) {
            if (NewLine == nullptr) {
                if (static_cast<std::size_t>(Stop - Begin) > FMaxLine + 1) {
                    FRecordLine = FLine;
                    TooLong();
                }
                return false;
            }
            End = static_cast<std::size_t>(NewLine - Base);
            return true;
        }
        // Quotes: a newline ends the record only outside them. A quote opens quoting only at the
        // start of a field; elsewhere it is a character of the field.
        bool FieldStart = true;
        for (const char* p = Begin; p < Stop; ++p) {
            const char c = *p;
            if (OpenQuote) {
                if (c == FQuote) {
                    // A doubled quote may follow the block's end, unless the text ends there.
                    if (p + 1 == Stop && !FEof) return false;
                    if (p + 1 < Stop && p[1] == FQuote) ++p;
                    else OpenQuote = false;
                } else if (c == '\n') {
                    ++Newlines;
                }
                continue;
            }
            if (c == '\n') {
                End = static_cast<std::size_t>(p - Base);
                return true;
            }
            if (FieldStart && c == FQuote) OpenQuote = true;
            FieldStart = c == FDelimiter;
        }
        return false;
    }

    // Fields of the record [Start, Start + Length); undoes doubled quotes in place.
    void Split(char* Start, std::size_t Length, std::vector<TField>& Fields) {
        Fields.clear();
        char* p = Start;
        char* const Stop = Start + Length;
        for (;;) {
            if (p < Stop && *p == FQuote) {
                char* Out = p;
                char* In = p + 1;
                char* const TextStart = Out;
                for (;;) {
                    char* Q = static_cast<char*>(std::memchr(In, FQuote, Stop - In));
                    if (Q == nullptr) ReadError("line " + std::to_string(FRecordLine) + ": a quoted field is not closed");
                    std::memmove(Out, In, Q - In);
                    Out += Q - In;
                    if (Q + 1 < Stop && Q[1] == FQuote) {
                        *Out++ = FQuote;
                        In = Q + 2;
                        continue;
                    }
                    p = Q + 1;
                    break;
                }
                Fields.push_back({std::string_view(TextStart, Out - TextStart), true});
                if (p == Stop) return;
                if (*p != FDelimiter)
                    ReadError("line " + std::to_string(FRecordLine) + ", field " + std::to_string(Fields.size()) +
                              ": text after the closing quote");
                ++p;
                if (p == Stop) {
                    Fields.push_back({std::string_view(p, 0), false});
                    return;
                }
                continue;
            }
            char* D = static_cast<char*>(std::memchr(p, FDelimiter, Stop - p));
            char* FieldEnd = D != nullptr ? D : Stop;
            Fields.push_back({std::string_view(p, FieldEnd - p), false});
            if (D == nullptr) return;
            p = D + 1;
            if (p == Stop) {
                Fields.push_back({std::string_view(p, 0), false});
                return;
            }
        }
    }

    TByteSource& FSource;
    char FDelimiter = ',';
    char FQuote;
    std::size_t FMaxLine;
    std::string FComment;
    std::vector<char> FBuffer;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    bool FEof = false;
    bool OpenQuote = false;
    long long FLine = 1;
    long long FRecordLine = 1;
};

// Fields per line for one candidate delimiter over the first lines of Head (quotes honoured).
std::vector<std::size_t> FieldCounts(std::string_view Head, char Delimiter, char Quote, const std::string& Comment) {
    std::vector<std::size_t> Counts;
    std::size_t Fields = 1;
    bool InQuote = false, FieldStart = true, LineStart = true, Skip = false;
    std::size_t LineLength = 0;
    for (std::size_t i = 0; i < Head.size() && Counts.size() < 20; ++i) {
        const char c = Head[i];
        if (LineStart && !Comment.empty() && Head.substr(i).starts_with(Comment)) Skip = true;
        LineStart = false;
        if (InQuote) {
            if (c == Quote) {
                if (i + 1 < Head.size() && Head[i + 1] == Quote) ++i;
                else InQuote = false;
            }
            continue;
        }
        if (c == '\n') {
            if (!Skip && LineLength > 0) Counts.push_back(Fields);
            Fields = 1, FieldStart = true, LineStart = true, Skip = false, LineLength = 0;
            continue;
        }
        if (c != '\r') ++LineLength;
        if (FieldStart && c == Quote) InQuote = true;
        FieldStart = c == Delimiter;
        if (c == Delimiter) ++Fields;
    }
    return Counts;
}

// The delimiter that splits the first lines into the same number of fields, more than one; among
// several, the one that gives the most fields. A comma when none does (one column).
char DetectDelimiter(std::string_view Head, const TDelimitedOptions& O) {
    char Best = 0;
    std::size_t BestFields = 1;
    for (const char Candidate : {',', '\t', ';'}) {
        if (Candidate == O.DecimalSeparator) continue;
        const auto Counts = FieldCounts(Head, Candidate, O.Quote, O.CommentPrefix);
        if (Counts.empty()) continue;
        const bool Same = std::all_of(Counts.begin(), Counts.end(), [&](std::size_t n) { return n == Counts[0]; });
        if (Same && Counts[0] > BestFields) Best = Candidate, BestFields = Counts[0];
    }
    if (Best != 0) return Best;
    return O.DecimalSeparator == ',' ? ';' : ',';
}

// ---------------------------------------------------------------- values

// Values in reading order, in chunks mapped on their own (see the file's opening note).
class TValueStore {
public:
    static constexpr std::size_t ChunkDoubles = std::size_t{1} << 19;
    TValueStore() = default;
    TValueStore(const TValueStore&) = delete;
    TValueStore& operator=(const TValueStore&) = delete;
    ~TValueStore() {
        for (double* Chunk : FChunks) Free(Chunk);
    }
    void Push(double Value) {
        if (FLeft == 0) NewChunk();
        *FNext++ = Value;
        --FLeft;
    }
    std::size_t Count() const noexcept { return FChunks.size() * ChunkDoubles - FLeft; }
    // Copies every value to Target (Count() doubles) and releases the chunks as it goes.
    void MoveTo(double* Target) noexcept {
        std::size_t Left = Count();
        for (double*& Chunk : FChunks) {
            const std::size_t n = std::min(Left, ChunkDoubles);
            std::memcpy(Target, Chunk, n * sizeof(double));
            Target += n;
            Left -= n;
            Free(Chunk);
            Chunk = nullptr;
        }
        FChunks.clear();
        FLeft = 0;
    }

private:
    void NewChunk() {
        FChunks.reserve(FChunks.size() + 1);
#if defined(__linux__) && !defined(TESMORA_CHUNKS_ON_HEAP)
        void* Raw = mmap(nullptr, ChunkDoubles * sizeof(double), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Raw == MAP_FAILED) throw std::bad_alloc();
        double* Chunk = static_cast<double*>(Raw);
#else
        double* Chunk = new double[ChunkDoubles];
#endif
        FChunks.push_back(Chunk);
        FNext = Chunk;
        FLeft = ChunkDoubles;
    }
    static void Free(double* Chunk) noexcept {
        if (Chunk == nullptr) return;
#if defined(__linux__) && !defined(TESMORA_CHUNKS_ON_HEAP)
        munmap(Chunk, ChunkDoubles * sizeof(double));
#else
        delete[] Chunk;
#endif
    }
    std::vector<double*> FChunks;
    double* FNext = nullptr;
    std::size_t FLeft = 0;
};

// Names made usable: empty ones become V<column>, repeated ones get .1, .2, ... (not taken by
// another column); each change is a warning.
void MakeNamesUnique(std::vector<std::string>& Names, std::vector<std::string>& Warnings) {
    std::unordered_set<std::string> Taken(Names.begin(), Names.end());
    std::unordered_set<std::string> Used;
    for (std::size_t c = 0; c < Names.size(); ++c) {
        std::string& Name = Names[c];
        const std::string Column = std::to_string(c + 1);
        if (Name.empty()) {
            std::string Fresh = "V" + Column;
            for (int k = 1; Taken.count(Fresh) != 0 || Used.count(Fresh) != 0; ++k) Fresh = "V" + Column + "." + std::to_string(k);
            Warnings.push_back("column " + Column + " has no name; it is called " + Quoted(Fresh));
            Name = Fresh;
        } else if (Used.count(Name) != 0) {
            std::string Fresh;
            for (int k = 1;; ++k) {
                Fresh = Name + "." + std::to_string(k);
                if (Taken.count(Fresh) == 0 && Used.count(Fresh) == 0) break;
            }
            Warnings.push_back("column " + Column + " repeats the name " + Quoted(Name) + "; it is called " + Quoted(Fresh));
            Name = Fresh;
        }
        Used.insert(Name);
    }
}

struct TFactorColumn {
    std::unordered_map<std::string, int> Codes;
    std::vector<std::string> Labels;
};

void Read(TByteSource& Source, TDataTable& Table, const TDelimitedOptions& Options) {
    CheckOptions(Options, "ReadDelimited");
    TRecordReader Reader(Source, Options);
    const char Delimiter = Options.Delimiter != 0 ? Options.Delimiter : DetectDelimiter(Reader.Head(), Options);
    Reader.SetDelimiter(Delimiter);
    const TMissing Missing(Options.MissingValues);
    const char Decimal = Options.DecimalSeparator;

    std::vector<TField> Fields;
    std::vector<std::string> Names, Warnings;
    std::vector<TFactorColumn> Factors;  // per column
    std::vector<char> IsFactor;
    TValueStore Store;
    std::size_t Cols = 0;
    long long Rows = 0;
    bool HaveHeader = false;
    bool First = true;

    auto SetUpColumns = [&]() {
        MakeNamesUnique(Names, Warnings);
        IsFactor.assign(Cols, 0);
        Factors.resize(Cols);
        for (const auto& Name : Options.FactorColumns) {
            const auto At = std::find(Names.begin(), Names.end(), Name);
            if (At == Names.end()) ReadError("no column is called " + Quoted(Name));
            IsFactor[static_cast<std::size_t>(At - Names.begin())] = 1;
        }
    };

    while (Reader.Next(Fields)) {
        if (First) {
            First = false;
            Cols = Fields.size();
            if (Cols > static_cast<std::size_t>(MaxDoubleCount)) ReadError("too many columns");
            bool Header = Options.Header == dhYes;
            if (Options.Header == dhDetect) {
                // A header is a first line that is not all numbers (a quoted field is text). A
                // label in a column the caller named a factor by its default name is data.
                for (std::size_t c = 0; c < Cols && !Header; ++c) {
                    const TField& F = Fields[c];
                    double Unused = 0;
                    const std::string_view T = Trim(F.Text);
                    const bool Number = !F.Quoted && (Missing.Is(T) || ParseNumber(T, Decimal, Unused));
                    if (Number) continue;
                    const std::string DefaultName = "V" + std::to_string(c + 1);
                    const bool NamedFactor = std::find(Options.FactorColumns.begin(), Options.FactorColumns.end(),
                                                       DefaultName) != Options.FactorColumns.end();
                    if (!NamedFactor) Header = true;
                }
            }
            if (Header) {
                for (const TField& F : Fields) {
                    if (!IsUtf8(F.Text)) ReadError("line " + std::to_string(Reader.Line()) + " is not UTF-8 text");
                    Names.emplace_back(F.Text);
                }
                HaveHeader = true;
                SetUpColumns();
                continue;
            }
            for (std::size_t c = 0; c < Cols; ++c) Names.push_back("V" + std::to_string(c + 1));
            SetUpColumns();
        }
        if (Fields.size() != Cols)
            ReadError("line " + std::to_string(Reader.Line()) + " has " + std::to_string(Fields.size()) + " fields, but " +
                      (HaveHeader ? "the header has " : "the first line has ") + std::to_string(Cols));
        if (static_cast<long long>(Cols) * (Rows + 1) > MaxDoubleCount)
            ReadError("line " + std::to_string(Reader.Line()) + ": more values than a matrix holds (" +
                      std::to_string(MaxDoubleCount) + ")");
        for (std::size_t c = 0; c < Cols; ++c) {
            const TField& F = Fields[c];
            if (IsFactor[c]) {
                if (!F.Quoted && Missing.Is(Trim(F.Text))) {
                    Store.Push(NAN);
                    continue;
                }
                TFactorColumn& Factor = Factors[c];
                const auto Found = Factor.Codes.find(std::string(F.Text));
                if (Found != Factor.Codes.end()) {
                    Store.Push(Found->second);
                    continue;
                }
                if (!IsUtf8(F.Text)) ReadError("line " + std::to_string(Reader.Line()) + " is not UTF-8 text");
                const int Code = static_cast<int>(Factor.Labels.size());
                Factor.Labels.emplace_back(F.Text);
                Factor.Codes.emplace(Factor.Labels.back(), Code);
                Store.Push(Code);
                continue;
            }
            const std::string_view T = Trim(F.Text);
            double Value = 0;
            if (Missing.Is(T)) Value = NAN;
            else if (!ParseNumber(T, Decimal, Value))
                ReadError("line " + std::to_string(Reader.Line()) + ", column " + Quoted(Names[c]) + ": " + Quoted(F.Text) +
                          " is not a number");
            Store.Push(Value);
        }
        ++Rows;
    }

    // Everything is read: the result replaces the table's contents.
    TMtx Parsed;
    Parsed.Size(static_cast<int>(Rows), static_cast<int>(Cols), false);
    std::vector<std::vector<std::string>> Levels(Cols);
    for (std::size_t c = 0; c < Cols; ++c) Levels[c] = std::move(Factors[c].Labels);
    Store.MoveTo(Parsed.Values1D());
    Table.Values.SwapStorage(Parsed);
    Table.Names.swap(Names);
    Table.Levels.swap(Levels);
    Table.Warnings.swap(Warnings);
}

// ---------------------------------------------------------------- writing

class TWriter {
public:
    TWriter(std::ostream& Stream, const TDelimitedOptions& Options)
        : FStream(Stream), FOptions(Options), FMissing(Options.MissingValues) {
        FDelimiter = Options.Delimiter != 0 ? Options.Delimiter : Options.DecimalSeparator == ',' ? ';' : ',';
        for (const auto& t : Options.MissingValues)
            if (!t.empty()) {
                FMissingText = t;
                break;
            }
        FBuffer.reserve(BlockBytes + 4096);
    }
    char Delimiter() const noexcept { return FDelimiter; }
    const std::string& MissingText() const noexcept { return FMissingText; }

    // A name or label: quoted when reading it unquoted would give something else.
    void Text(std::string_view s) {
        if (NeedsQuotes(s)) {
            FBuffer += FOptions.Quote;
            for (const char c : s) {
                if (c == FOptions.Quote) FBuffer += c;
                FBuffer += c;
            }
            FBuffer += FOptions.Quote;
        } else {
            FBuffer += s;
        }
    }
    void Number(double v) {
        if (v != v) {
            FBuffer += FMissingText;
            return;
        }
        const std::string s = NumberText(v, FOptions.DecimalSeparator);
        const bool Quote = !FOptions.CommentPrefix.empty() && std::string_view(s).starts_with(FOptions.CommentPrefix);
        if (Quote) FBuffer += FOptions.Quote;
        FBuffer += s;
        if (Quote) FBuffer += FOptions.Quote;
    }
    void Put(char c) { FBuffer += c; }
    void EndLine() {
        FBuffer += '\n';
        if (FBuffer.size() >= BlockBytes) Flush();
    }
    void Flush() {
        FStream.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
        FBuffer.clear();
        if (!FStream) WriteError("the stream could not be written");
    }

private:
    bool NeedsQuotes(std::string_view s) const {
        if (s.empty()) return true;
        for (const char c : s)
            if (c == FDelimiter || c == FOptions.Quote || c == '\n' || c == '\r') return true;
        if (IsBlank(s.front()) || IsBlank(s.back())) return true;
        if (s.starts_with("\xEF\xBB\xBF")) return true;
        if (!FOptions.CommentPrefix.empty() && s.starts_with(FOptions.CommentPrefix)) return true;
        double Unused = 0;
        return FMissing.Is(s) || ParseNumber(s, FOptions.DecimalSeparator, Unused);
    }

    std::ostream& FStream;
    const TDelimitedOptions& FOptions;
    TMissing FMissing;
    char FDelimiter = ',';
    std::string FMissingText;
    std::string FBuffer;
};

void CheckTable(const TDataTable& Table) {
    const int Cols = Table.Cols();
    if (Table.Values.Complex()) WriteError("the values are complex");
    if (static_cast<int>(Table.Names.size()) != Cols)
        WriteError(std::to_string(Table.Names.size()) + " names for " + std::to_string(Cols) + " columns");
    if (!Table.Levels.empty() && static_cast<int>(Table.Levels.size()) != Cols)
        WriteError("levels for " + std::to_string(Table.Levels.size()) + " of " + std::to_string(Cols) + " columns");
    for (int c = 0; c < Cols; ++c) {
        if (!Table.IsFactor(c)) continue;
        const double Count = static_cast<double>(Table.Levels[static_cast<std::size_t>(c)].size());
        for (int r = 0; r < Table.Rows(); ++r) {
            const double v = Table.Values.Values1D()[static_cast<std::size_t>(r) * Cols + c];
            if (v != v) continue;
            if (!(v >= 0 && v < Count && v == static_cast<double>(static_cast<long long>(v))))
                WriteError("row " + std::to_string(r + 1) + ", column " + Quoted(Table.Names[static_cast<std::size_t>(c)]) +
                           ": " + NumberText(v, '.') + " is not a code of its labels");
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- TDataTable

int TDataTable::IndexOf(const std::string& Name) const {
    const auto At = std::find(Names.begin(), Names.end(), Name);
    return At == Names.end() ? -1 : static_cast<int>(At - Names.begin());
}

bool TDataTable::IsFactor(int Col) const noexcept {
    return Col >= 0 && static_cast<std::size_t>(Col) < Levels.size() && !Levels[static_cast<std::size_t>(Col)].empty();
}

std::string TDataTable::CellText(int Row, int Col) const {
    if (Row < 0 || Row >= Rows() || Col < 0 || Col >= Cols()) ERaise("TDataTable.CellText: the cell is outside the table");
    const double v = Values.Values1D()[static_cast<std::size_t>(Row) * Cols() + Col];
    if (v != v) return "";
    if (IsFactor(Col)) {
        const auto& Labels = Levels[static_cast<std::size_t>(Col)];
        if (v >= 0 && v < static_cast<double>(Labels.size())) return Labels[static_cast<std::size_t>(v)];
    }
    return NumberText(v, '.');
}

namespace {
int ColumnOf(const TDataTable& Table, const std::string& Name) {
    const int c = Table.IndexOf(Name);
    if (c < 0) ERaise("TDataTable.Select: no column is called " + Quoted(Name));
    return c;
}
}  // namespace

const TMtx& TDataTable::Select(const std::vector<std::string>& ColumnNames, TMtx& Res) const {
    std::vector<int> Index;
    for (const auto& Name : ColumnNames) Index.push_back(ColumnOf(*this, Name));
    if (&Res == &Values) ERaise("TDataTable.Select: Res = Values");
    TMtx Picked;
    Picked.Size(Rows(), static_cast<int>(Index.size()), false);
    for (int r = 0; r < Rows(); ++r)
        for (std::size_t k = 0; k < Index.size(); ++k) Picked.Values(r)[k] = Values.Values(r)[Index[k]];
    Res.SwapStorage(Picked);
    return Res;
}

const TVec& TDataTable::Column(const std::string& Name, TVec& Res) const { return Res.GetCol(Values, ColumnOf(*this, Name)); }

void TDataTable::Clear() {
    Names.clear();
    Values.Size(0, 0, false);
    Levels.clear();
    Warnings.clear();
}

// ---------------------------------------------------------------- reading and writing

void ReadDelimited(const std::string& FileName, TDataTable& Table, const TDelimitedOptions& Options) {
    CheckOptions(Options, "ReadDelimited");
    TFileSource Source(FileName);
    Read(Source, Table, Options);
}

void ReadDelimited(std::istream& Stream, TDataTable& Table, const TDelimitedOptions& Options) {
    TStreamSource Source(Stream);
    Read(Source, Table, Options);
}

void WriteDelimited(std::ostream& Stream, const TDataTable& Table, const TDelimitedOptions& Options) {
    CheckOptions(Options, "WriteDelimited");
    CheckTable(Table);
    TWriter Out(Stream, Options);
    const int Rows = Table.Rows(), Cols = Table.Cols();
    // A line of one empty cell would read as a blank line and vanish.
    if (Cols == 1 && Out.MissingText().empty() && Table.IsFactor(0))
        for (int r = 0; r < Rows; ++r)
            if (Table.Values.Values1D()[r] != Table.Values.Values1D()[r])
                WriteError("a missing label in a table of one column needs a missing-value token that is not empty");
    if (Options.Header != dhNo && Cols > 0) {
        for (int c = 0; c < Cols; ++c) {
            if (c > 0) Out.Put(Out.Delimiter());
            Out.Text(Table.Names[static_cast<std::size_t>(c)]);
        }
        Out.EndLine();
    }
    const double* v = Table.Values.Values1D();
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c, ++v) {
            if (c > 0) Out.Put(Out.Delimiter());
            if (Table.IsFactor(c) && *v == *v) Out.Text(Table.Levels[static_cast<std::size_t>(c)][static_cast<std::size_t>(*v)]);
            else if (Cols == 1 && *v != *v && Out.MissingText().empty()) Out.Put(Options.Quote), Out.Put(Options.Quote);
            else Out.Number(*v);
        }
        Out.EndLine();
    }
    Out.Flush();
}

void WriteDelimited(const std::string& FileName, const TDataTable& Table, const TDelimitedOptions& Options) {
    CheckOptions(Options, "WriteDelimited");
    CheckTable(Table);
    std::ofstream File(FileName, std::ios::binary | std::ios::trunc);
    if (!File) WriteError("cannot write " + Quoted(FileName) + ": " + std::strerror(errno));
    WriteDelimited(File, Table, Options);
    File.close();
    if (!File) WriteError("cannot write " + Quoted(FileName) + ": " + std::strerror(errno));
}

}  // namespace Tesmora
