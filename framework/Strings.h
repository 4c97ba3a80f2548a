// String lists: ordered lines of text.
//
// TStrings is the interface the numeric code writes to and reads from (progress lines of the
// minimizers, text exchange of matrices, result tables); TStringList keeps the lines in memory.
// A memo or list view of the user interface can implement TStrings over its own storage.
//
// Text files are UTF-8. Reading accepts LF, CRLF and a leading byte-order mark; writing ends
// every line with LF. Failures raise Tesmora::Exception.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// An indexed list of strings with batched change notification, text and file input and output.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    // ---------------------------------------------------------------- storage of a descendant
    virtual int Count() const = 0;
    /// Index outside 0..Count-1 raises "List index out of bounds (\<Index\>)" (Insert also accepts Count).
    ///@{
    virtual std::string Get(int Index) const = 0;
    virtual void Put(int Index, const std::string& S) = 0;
    virtual void Insert(int Index, const std::string& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    ///@}

    // ---------------------------------------------------------------- conveniences
    std::string Strings(int Index) const { return Get(Index); }
    std::string operator[](int Index) const { return Get(Index); }
    void SetStrings(int Index, const std::string& S) { Put(Index, S); }
    /// Appends S and returns its index.
    ///@{
    int Add(const std::string& S);
    void AddStrings(const TStrings& Source);
    void Assign(const TStrings& Source);
    ///@}
    /// Index of the first line equal to S, or -1.
    int IndexOf(const std::string& S) const;

    /// All lines, each followed by LF.
    std::string Text() const;
    /// Replaces the lines by those of Value, split at LF (a CR before the LF is dropped); a final
    /// line break does not start another, empty line.
    void SetText(const std::string& Value);

    void LoadFromStream(std::istream& Stream);
    void SaveToStream(std::ostream& Stream) const;
    /// Raises "Cannot open file \"\<FileName\>\"" when the file cannot be opened, and
    /// "Error reading file \"\<FileName\>\"" / "Error writing file \"\<FileName\>\"" on a failed transfer.
    ///@{
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;
    ///@}

    // ---------------------------------------------------------------- change notification
    /// OnChange runs after every change, or once at the outermost EndUpdate when lines changed
    /// between BeginUpdate and EndUpdate.
    ///@{
    std::function<void()> OnChange;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const noexcept { return FUpdateCount; }
    ///@}

protected:
    /// Descendants call this after changing their lines.
    ///@{
    void Changed();
    [[noreturn]] static void IndexError(int Index);
    ///@}

private:
    int FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
};

/// The list of strings that stores its lines itself.
class TStringList final : public TStrings {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> Lines);
    /// Copies and moves take the lines only: OnChange and the update state stay with each list.
    ///@{
    TStringList(const TStringList& Other) : TStrings(), FLines(Other.FLines) {}
    TStringList(TStringList&& Other) noexcept : TStrings(), FLines(std::move(Other.FLines)) {}
    TStringList& operator=(const TStringList& Other);
    TStringList& operator=(TStringList&& Other);
    ~TStringList() override = default;
    ///@}

    int Count() const override { return static_cast<int>(FLines.size()); }
    std::string Get(int Index) const override;
    void Put(int Index, const std::string& S) override;
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override;

    /// Direct read access, without the copy Get makes.
    ///@{
    const std::string& Line(int Index) const;
    std::vector<std::string>::const_iterator begin() const noexcept { return FLines.begin(); }
    std::vector<std::string>::const_iterator end() const noexcept { return FLines.end(); }
    void Reserve(int ACount) { FLines.reserve(ACount > 0 ? static_cast<std::size_t>(ACount) : 0); }
    ///@}

private:
    std::vector<std::string> FLines;
};

}  // namespace Tesmora

TESMORA_EXPORT_END
