#include "data/QelDatei.h"

#include "data/BlockPrint.h"
#include "data/DataServices.h"
#include "data/FieldTextRules.h"
#include "data/ReadFailure.h"

#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/InPlaceSave.h"
#include "platform/Memory.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <new>
#include <string_view>
#include <utility>

namespace {

constexpr int NewFileVersion = 322;
constexpr int FirstCurrentVersion = 300;

std::uint64_t PrintOfBytes(std::string_view bytes)
{
    BytePrint print;
    print.Add(bytes);
    return print.Value();
}

// Keeps lines first .. last of text as the field's block as read, where the
// field just read writes something else; an untouched field then goes back
// to the file as the file held it. Takes the field's print on the way.
void KeepBlockAsRead(CMessfeld& field, const std::shared_ptr<const std::string>& text, const TLineViews& lines,
                     int first, int last)
{
    // The text the field writes is compared with the lines and printed piece
    // by piece as it is written: a big field's text is never held whole, nor
    // written twice.
    BlockPrint print(field.Name);
    BytePrint written;
    std::size_t writtenSize = 0;
    // The reading shows how far it is through the file; the writing here
    // adds nothing to that.
    const ProgressSpan quiet(0, 0);
    int line = first;
    std::size_t at = 0; // within lines[line] followed by its CR LF
    bool same = true;
    field.StreamText([&](std::string& piece) {
        print.Add(piece);
        written.Add(piece);
        writtenSize += piece.size();
        for (std::string_view rest(piece); same && !rest.empty();) {
            if (line > last) {
                same = false;
                break;
            }
            const std::string_view expected = lines[line];
            if (at < expected.size()) {
                const std::size_t n = std::min(rest.size(), expected.size() - at);
                same = rest.compare(0, n, expected.substr(at, n)) == 0;
                at += n;
                rest.remove_prefix(n);
            } else {
                same = rest.front() == (at == expected.size() ? '\r' : '\n');
                rest.remove_prefix(1);
                if (++at == expected.size() + 2) {
                    ++line;
                    at = 0;
                }
            }
        }
        piece.clear();
    });
    field.StoredPrint = print.Value();
    if (same && line == last + 1 && at == 0)
        return;
    auto block = std::make_unique<CMessfeld::BlockAsRead>();
    // Lines that stand in the file each with its CR LF are the file's own
    // bytes; others (another line end) are put together with CR LF.
    const std::string_view whole(*text);
    // Where a line of the text starts, counted from the text's start.
    auto offset = [&](int l) { return static_cast<std::size_t>(lines[l].data() - whole.data()); };
    bool inPlace = true;
    for (int l = first; inPlace && l <= last; ++l) {
        const std::size_t after = offset(l) + lines[l].size();
        inPlace = whole.substr(after, 2) == "\r\n" && (l == last || offset(l + 1) == after + 2);
    }
    if (inPlace) {
        const std::size_t begin = offset(first);
        block->Store = text;
        block->Text = whole.substr(begin, offset(last) + lines[last].size() + 2 - begin);
    } else {
        auto own = std::make_shared<std::string>();
        for (int l = first; l <= last; ++l) {
            own->append(lines[l]);
            own->append("\r\n");
        }
        block->Text = *own;
        block->Store = std::move(own);
    }
    block->Lines = last - first + 1;
    block->WrittenSize = writtenSize;
    block->WrittenPrint = written.Value();
    field.ReadBlock = std::move(block);
}

// The blocks kept as read hold the whole text of the file while they are
// many; a few hold copies of their own and let the text go.
void LetGoOfTextUnlessMostIsKept(const std::vector<CMessfeld*>& fields, std::size_t textSize)
{
    std::size_t kept = 0;
    for (const CMessfeld* field : fields)
        if (field->ReadBlock)
            kept += field->ReadBlock->Text.size();
    if (kept * 2 >= textSize)
        return;
    for (CMessfeld* field : fields) {
        CMessfeld::BlockAsRead* block = field->ReadBlock.get();
        if (!block || block->Store->size() == block->Text.size())
            continue;
        auto own = std::make_shared<const std::string>(block->Text);
        block->Text = *own;
        block->Store = std::move(own);
    }
}

// What of a field's layout its text shows and taking up its first layer may
// even out: its size, its rulers and the lengths of that layer's columns
// (short ones are padded).
std::vector<std::size_t> WrittenShape(const CMessfeld& field)
{
    std::vector<std::size_t> shape{static_cast<std::size_t>(field.Columns), static_cast<std::size_t>(field.Rows),
                                   static_cast<std::size_t>(field.Steps),   field.XRuler.size(),
                                   field.YRuler.size(),                     field.ZRuler.size()};
    if (!field.Layers.empty())
        for (const CDoubleVector& column : field.Layers[0]->Values)
            shape.push_back(column.size());
    return shape;
}

// Why a file whose head (format and field count, the index of its fields)
// does not read is no project file.
std::string UnreadableHeadText()
{
    return InterfaceText("Ihr Kopf (Format, Anzahl und Verzeichnis der Messfelder) ist nicht lesbar.",
                         "Its head (format, number and index of the fields) does not read.");
}

} // namespace

CQelDatei::CQelDatei(const std::string& fileName, UnreadReport report) : FileName(fileName)
{
    std::vector<CMessfeld*> pending;
    {
        const ProgressSpan reading(0, 85);
        Read(pending);
    }
    {
        const ProgressSpan takingUp(85, 100);
        TakeUpWorkingMatrices(pending);
    }
    // One message for every field that could not be read: a damaged file may
    // count hundreds of them.
    if (report == UnreadReport::Show && !UnreadFields.empty())
        DataEnv().ShowMessage(UnreadFieldsText());
}

CQelDatei::CQelDatei(const std::string& fileName, const ValuesFilter& keepValues) : FileName(fileName)
{
    std::vector<CMessfeld*> pending;
    {
        const ProgressSpan reading(0, 85);
        Read(pending, keepValues);
    }
    const ProgressSpan takingUp(85, 100);
    TakeUpWorkingMatrices(pending);
}

CQelDatei::~CQelDatei() = default;

std::unique_ptr<CQelDatei> CQelDatei::Open(const std::string& fileName, int& errorCode, std::string* reason,
                                           UnreadReport report)
{
    errorCode = 0;
    // What the user is told is the program's own reason, in the interface's
    // language; the text of a library's exception never is.
    try {
        return std::make_unique<CQelDatei>(fileName, report);
    } catch (const EConvertError&) {
        // A number of the head that does not read.
        errorCode = 10048;
        if (reason)
            *reason = UnreadableHeadText();
    } catch (const ERangeError&) {
        // A line the structure needs is missing (an empty file, a count
        // without its index line): the file is cut short, so it is no
        // project file, as one whose numbers do not read.
        errorCode = 10048;
        if (reason)
            *reason = UnreadableHeadText();
    } catch (const std::bad_alloc&) {
        // A file larger than the memory the program can have.
        errorCode = 65535;
        if (reason)
            *reason = FileFailureText(ENOMEM);
    } catch (const EUserReason& e) {
        errorCode = 65535;
        if (reason)
            *reason = e.what();
    } catch (const std::exception&) {
        errorCode = 65535;
        if (reason)
            *reason = FileFailureText(0);
    }
    return nullptr;
}

void CQelDatei::NoteUnreadFields(long long first, long long last)
{
    if (!UnreadFields.empty() && UnreadFields.back().second + 1 == first)
        UnreadFields.back().second = last;
    else
        UnreadFields.emplace_back(first, last);
}

std::string CQelDatei::UnreadFieldsText() const
{
    if (UnreadFields.empty())
        return {};
    std::string positions;
    for (const auto& [first, last] : UnreadFields) {
        if (!positions.empty())
            positions += ", ";
        positions += IntToStr(first);
        if (last != first)
            positions += "-" + IntToStr(last);
    }
    std::string text = GetText(1745);
    if (text.empty() || (text.back() != '\n' && text.back() != '\r'))
        text += "\r\n";
    return "[" + positions + "/" + IntToStr(CountInFile) + "] " + text + FileName;
}

void CQelDatei::Read(std::vector<CMessfeld*>& pending, const ValuesFilter& keepValues)
{
    // The file's text, and its lines as views into it.
    std::shared_ptr<const std::string> text;
    TLineViews lines;
    // A save of this file that was cut short while it wrote into the file
    // itself gets the file's old content back first, and the user learns
    // of it.
    if (!FileName.empty())
        for (const InterruptedSave& save : RecoverInterruptedSaves(FileName))
            DataEnv().ShowMessage(InterruptedSaveText(save));
    if (!FileName.empty() && (FileExists(FileName) || DirectoryExists(FileName))) {
        auto data = std::make_shared<std::string>();
        {
            const ProgressSpan span(0, 15);
            const bool read = ReadWholeFile(FileName, *data);
            const int error = errno;
            if (!read)
                throw EUserReason(FileFailureText(error));
        }
        StampFrom(*data);
        const ProgressSpan span(15, 20);
        text = std::move(data);
        lines = TLineViews(*text);
    } else {
        text = std::make_shared<const std::string>(IntToStr(NewFileVersion) + " 0\r\n");
        lines = TLineViews(*text);
        errno = 0;
        if (!FileName.empty() && !WriteFileAtomic(FileName, *text))
            throw EUserReason(FileFailureText(errno, true));
        if (!FileName.empty())
            StampFrom(*text);
    }
    const ProgressSpan span(20, 100);

    TStringList head;
    SplitPieces(lines[0], ' ', head);
    int first = 0;
    FirstLineRead = head.Count() > 0 && TryStrToInt(head[0], first);
    int count;
    if (first < FirstCurrentVersion) {
        // Old format: the first number is the field count. A first line that
        // does not read lands here too; either way the file is only read.
        count = first;
        Version = 250;
        NotFullyRead = true;
    } else {
        Version = first;
        count = StrToInt(head[1]);
    }
    CountInFile = count;
    if (count <= 0)
        return;

    std::vector<std::size_t> starts;
    std::vector<std::string> names;
    // The old format's text fields are read from a list of their own.
    TStringList oldLines;
    if (Version == 250) {
        ReadOldIndex(FileName, count, starts);
        CountInFile = count;
        if (!BinaryValues)
            oldLines.SetText(*text);
    } else {
        TStringList index;
        SplitPieces(lines[1], '|', index);
        for (int i = 1; i < index.Count(); i += 2) {
            starts.push_back(static_cast<std::size_t>(StrToInt(index[i])));
            names.push_back(index[i - 1]);
        }
        // Blocks beyond the count would be dropped by a save.
        if (static_cast<int>(names.size()) > count)
            NotFullyRead = true;
        starts.push_back(static_cast<std::size_t>(lines.Count()));
    }

    // Fields without a recorded start (an index or old file shorter than its
    // count) cannot be read.
    const int readable = Version == 250 ? std::min<int>(count, static_cast<int>(starts.size()))
                                        : std::min<int>(count, static_cast<int>(starts.size()) - 1);
    if (readable < count)
        NotFullyRead = true;
    std::vector<CMessfeld*> toSelect;
    for (int i = 0; i < readable; ++i) {
        auto field = std::make_unique<CMessfeld>();
        try {
            if (Version == 250) {
                if (BinaryValues)
                    ReadOldBinaryField(field.get(), FileName, starts[static_cast<size_t>(i)]);
                else
                    ReadOldField(field.get(), oldLines, static_cast<int>(starts[static_cast<size_t>(i)]));
            } else {
                const int from = static_cast<int>(starts[static_cast<size_t>(i)]);
                const int to = static_cast<int>(starts[static_cast<size_t>(i) + 1]) - 1;
                field->ReadFromTextKeepingLayers(lines, from, to, Version);
                KeepBlockAsRead(*field, text, lines, from, to);
                field->StoredName = names[static_cast<size_t>(i)];
                if (!keepValues || keepValues(*field)) {
                    toSelect.push_back(field.get());
                } else {
                    field->ReleaseValues();
                    field->ReadBlock.reset();
                }
            }
            field->Version = Version;
            Fields.push_back(std::move(field));
        } catch (const std::exception&) {
            NoteUnreadFields(i + 1, i + 1);
            if (Version == 250) {
                NotFullyRead = true;
                continue;
            }
            // Keep the block's lines so that saving writes them back.
            UnreadBlock kept;
            kept.Name = names[static_cast<size_t>(i)];
            kept.Before = Fields.size();
            const long long from = static_cast<long long>(starts[static_cast<size_t>(i)]);
            const long long to = static_cast<long long>(starts[static_cast<size_t>(i) + 1]) - 1;
            if (from < 0 || from >= lines.Count() || to < from || to >= lines.Count()) {
                NotFullyRead = true;
                continue;
            }
            for (long long l = from; l <= to; ++l)
                kept.Lines.emplace_back(lines[static_cast<int>(l)]);
            UnreadBlocks.push_back(std::move(kept));
        }
    }
    // Fields without a recorded start: one range, the count may be anything.
    if (readable < count)
        NoteUnreadFields(std::max(readable, 0) + 1, count);

    // The lines go before the fields take their first layers into their
    // working matrices: a big file never holds its text and both copies of
    // its tables at once, unless most of its blocks go back as read.
    lines = TLineViews();
    oldLines.Clear();
    LetGoOfTextUnlessMostIsKept(toSelect, text->size());
    text.reset();
    pending = std::move(toSelect);
}

void CQelDatei::TakeUpWorkingMatrices(const std::vector<CMessfeld*>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        PulseProgress(i, fields.size());
        CMessfeld* field = fields[i];
        if (field->Layers.empty())
            continue;
        // The print is of the field as this program writes it (another
        // writer's form of the same content gives the same print), taken
        // while it was compared with its lines; it is taken anew only where
        // storing the working matrix, as every write does first, evens out
        // the field's layout.
        const std::vector<std::size_t> shape = WrittenShape(*field);
        field->SelectLayer(0);
        field->SelectLayer(0);
        if (WrittenShape(*field) != shape)
            field->StoredPrint = PrintOfField(*field);
    }
}

int CQelDatei::FindField(const std::string& name)
{
    for (size_t i = 0; i < Fields.size(); ++i) {
        if (Fields[i]->Name == name)
            return static_cast<int>(i);
    }
    ErrorFlag = true;
    return -1;
}

namespace {

// "base(n)": the text before the bracket and n; any other name is its own
// base with n = 0. n stops counting above 1000 (no name beyond 999 is made).
void SplitNumberedName(const std::string& name, std::string& base, int& n)
{
    base = name;
    n = 0;
    if (name.size() < 3 || name.back() != ')')
        return;
    size_t i = name.size() - 1;
    int value = 0, digits = 0;
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') {
        --i;
        ++digits;
    }
    if (digits == 0 || i == 0 || name[i - 1] != '(')
        return;
    for (size_t k = i; k < name.size() - 1; ++k)
        value = std::min(value * 10 + (name[k] - '0'), 1001);
    base = name.substr(0, i - 1);
    n = value;
}

} // namespace

std::string CQelDatei::FreeNameFor(const std::string& name, const std::function<bool(const std::string&)>& taken)
{
    std::string base;
    int n;
    SplitNumberedName(name, base, n);
    for (int k = n + 1; k <= 999; ++k) {
        std::string candidate = base + "(" + IntToStr(k) + ")";
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

bool CQelDatei::AddField(CMessfeld* given)
{
    // A field made here goes with a refusal; a field given stays the caller's.
    std::unique_ptr<CMessfeld> created = given ? nullptr : std::make_unique<CMessfeld>();
    CMessfeld* field = given ? given : created.get();
    const std::string givenName = field->Name;
    if (field->Name.empty())
        field->Name = "new_field";

    if (FindField(field->Name) >= 0) {
        const std::string free = FreeNameFor(field->Name, [this](const std::string& name) { return FindField(name) >= 0; });
        if (free.empty()) {
            field->Name = givenName;
            LastRefusal = Refusal::NoFreeName;
            return false;
        }
        field->Name = free;
    }

    // Whatever file held the field before, this one never did.
    const std::string storedName = std::exchange(field->StoredName, std::string());
    Fields.push_back(given ? std::unique_ptr<CMessfeld>(given) : std::move(created));
    if (SaveOrUndo())
        return true;
    std::unique_ptr<CMessfeld> back = Fields.Release(Fields.size() - 1);
    field->Name = givenName;
    field->StoredName = storedName;
    if (given)
        (void)back.release();
    return false;
}

bool CQelDatei::DeleteField(const std::string& name)
{
    const int index = FindField(name);
    if (index < 0) {
        ErrorFlag = true;
        return false;
    }
    return DeleteFieldAt(static_cast<std::size_t>(index));
}

bool CQelDatei::DeleteFieldAt(std::size_t index)
{
    if (index >= Fields.size())
        return false;
    std::unique_ptr<CMessfeld> field = Fields.Release(static_cast<size_t>(index));
    // A field the file holds stays deleted when the file changed meanwhile.
    const std::size_t deletedBefore = deleted_.size();
    if (!field->StoredName.empty())
        deleted_.emplace_back(field->StoredName, field->StoredPrint);
    // Unread blocks after the field keep their place behind its neighbours.
    std::vector<std::size_t> before;
    for (UnreadBlock& block : UnreadBlocks) {
        before.push_back(block.Before);
        if (block.Before > static_cast<std::size_t>(index))
            --block.Before;
    }
    if (!SaveOrUndo()) {
        deleted_.resize(deletedBefore);
        Fields.insert(static_cast<size_t>(index), std::move(field));
        for (std::size_t b = 0; b < UnreadBlocks.size(); ++b)
            UnreadBlocks[b].Before = before[b];
        return false;
    }
    return true;
}

// The change is written at once; an object without a file keeps it in memory.
bool CQelDatei::SaveOrUndo()
{
    return FileName.empty() || Save();
}

// Every block of a file reads back by the version of its first line, and
// version 300 alone keeps the rulers relative to the offsets. A field of
// version 300 among fields of a later one (a field added to an old project,
// or one of an old project added to a newer) would read back with its rulers
// shifted by its offsets: such a file is written in the current version, its
// fields of version 300 with it. Blocks of a version-300 file that could not
// be read are kept as they stand, so that file stays at 300 and its other
// fields are written as version 300 instead.
int CQelDatei::VersionToWrite()
{
    // An old-format object is written in the current format: a first number
    // below 300 would read as an old-format field count.
    int version = Version < FirstCurrentVersion ? NewFileVersion : Version;
    const bool mixed = std::any_of(Fields.begin(), Fields.end(), [](const CMessfeld* f) { return f->Version != 300; });
    if (version == 300 && mixed) {
        if (!UnreadBlocks.empty()) {
            for (CMessfeld* field : Fields)
                field->Version = 300;
            return version;
        }
        version = Version = NewFileVersion;
    }
    if (version != 300) {
        for (CMessfeld* field : Fields) {
            if (field->Version == 300)
                field->Version = NewFileVersion;
        }
    }
    return version;
}

std::string CQelDatei::ToText()
{
    return BuildText(nullptr);
}

std::string CQelDatei::BuildText(std::vector<std::uint64_t>* prints)
{
    int version = VersionToWrite();
    const size_t count = Fields.size() + UnreadBlocks.size();
    // The head goes in front of the body once the index is known. The body
    // gets room for its whole text up front, from each field's estimate
    // (a sample of its values formatted), and the head is put in front of it
    // in place, so the text of many megabytes is not copied whole into
    // fresh memory between two looks at the window (only an estimate that
    // came out short lets the text grow its room). Room close to the need
    // is memory the next save (every change is saved at once) gets back
    // warm, where a far bigger block is fresh memory that must be mapped
    // anew at every save; that fresh memory is asked for in large pages.
    size_t room = size_t(1) << 16;
    for (const CMessfeld* field : Fields) {
        // A big field's length is sampled; a small one takes eight characters
        // a value, as readings mostly do: sampling thousands of small fields
        // would format each of their values once more before the first look
        // at the window, and a short guess copies little when it grows.
        size_t cells = 0;
        for (const CLayer* layer : field->Layers)
            for (const CDoubleVector& column : layer->Values)
                cells += column.size();
        const size_t block = cells >= (size_t(1) << 20) ? field->TextSizeEstimate() : cells * 8 + 4096;
        room += block + field->Name.size() + 16; // its block and its place in the head
    }
    for (const UnreadBlock& block : UnreadBlocks)
        for (const std::string& l : block.Lines)
            room += l.size() + 2;
    std::string body;
    body.reserve(room);
    PreferLargePages(body.data(), body.capacity());
    std::string index;
    int line = 2;
    auto appendUnread = [&](const UnreadBlock& block) {
        for (const std::string& l : block.Lines) {
            body += l;
            body += "\r\n";
        }
        index += PieceText(block.Name) + "|" + IntToStr(line) + "|";
        line += static_cast<int>(block.Lines.size());
    };
    // Unread blocks in the order they were read, each before the field that
    // followed it; those behind the last field at the end.
    size_t next = 0;
    for (size_t f = 0; f < Fields.size(); ++f) {
        for (; next < UnreadBlocks.size() && UnreadBlocks[next].Before <= f; ++next)
            appendUnread(UnreadBlocks[next]);
        CMessfeld* field = Fields[f];
        int lineCount = 0;
        const std::size_t start = body.size();
        {
            // Each field its share of the work, by its place.
            const double share = 100.0 / static_cast<double>(Fields.size());
            const ProgressSpan span(share * static_cast<double>(f), share * static_cast<double>(f + 1));
            PulseMessages();
            field->AppendText(body, lineCount);
        }
        if (prints)
            prints->push_back(PrintOfText(field->Name, std::string_view(body).substr(start)));
        // A field nobody changed since it was read goes back as it was read.
        if (const CMessfeld::BlockAsRead* read = field->ReadBlock.get();
            read && body.size() - start == read->WrittenSize
            && PrintOfBytes(std::string_view(body).substr(start)) == read->WrittenPrint) {
            body.resize(start);
            body += read->Text;
            lineCount = read->Lines;
        }
        index += PieceText(field->Name) + "|" + IntToStr(line) + "|";
        line += lineCount;
    }
    for (; next < UnreadBlocks.size(); ++next)
        appendUnread(UnreadBlocks[next]);
    index += "\r\n";
    // A file of the formats 320 and 321 whose fields carry an origin corner
    // or a memo says 322, the format that keeps them; the blocks of those
    // formats read alike otherwise.
    if (version == 320 || version == 321) {
        for (const CMessfeld* field : Fields) {
            if (field->Flags != 0 || !field->Memo.empty()) {
                version = NewFileVersion;
                break;
            }
        }
    }
    const std::string head = IntToStr(version) + " " + IntToStr(static_cast<long long>(count)) + "\r\n" + index;
    body.insert(0, head);
    return body;
}

bool CQelDatei::SaveAs(const std::string& fileName)
{
    if (fileName == FileName && stampPath_ == FileName)
        return Save();
    std::string formerName = std::exchange(FileName, fileName);
    const FileStamp formerStamp = stamp_;
    std::string formerStampPath = std::exchange(stampPath_, std::string());
    if (Save())
        return true;
    FileName = std::move(formerName);
    stamp_ = formerStamp;
    stampPath_ = std::move(formerStampPath);
    return false;
}

bool CQelDatei::Save(const std::string& fileName)
{
    LastRefusal = Refusal::None;
    LastWriteError = 0;
    LastWriteReason.clear();
    RefusedField.clear();
    const std::string target = fileName.empty() ? FileName : fileName;
    if (target.empty()) {
        LastRefusal = Refusal::NoName;
        return false;
    }
    const bool own = target == FileName;
    if (NotFullyRead && own) {
        LastRefusal = Refusal::NotFullyRead;
        return false;
    }
    // What another program wrote into the file since it was read is taken
    // in first; the changes made here are applied to it.
    // A file that went (removed, or moved away by another program) is not
    // written anew: the user is told instead.
    if (own) {
        const ProgressSpan checking(0, 30);
        if (ChangedOnDisk()) {
            if (!FileExists(FileName)) {
                LastRefusal = Refusal::FileGone;
                return false;
            }
            if (!TakeFromFile(true))
                return false;
        }
    }
    std::vector<std::uint64_t> prints;
    std::string text;
    std::uint64_t writtenPrint = 0;
    try {
        // Composing the text takes most of the time, writing it the rest.
        {
            const ProgressSpan composing(30, 80);
            text = BuildText(&prints);
        }
        // The write, the wait for the disk at its end, the stamp of what
        // the file holds now and the text's memory given back go on beside
        // the window, which keeps answering.
        const ProgressSpan writing(80, 100);
        bool written = false;
        RunWhileAnswering([&] {
            written = WriteFileAtomic(target, text, &LastWriteReason);
            if (written && own) {
                BytePrint print;
                print.Add(text);
                writtenPrint = print.Value();
            }
            std::string().swap(text);
        });
        if (!written) {
            LastRefusal = Refusal::WriteFailed;
            LastWriteError = GetLastOSError();
            return false;
        }
    } catch (const std::bad_alloc&) {
        LastRefusal = Refusal::WriteFailed;
        LastWriteError = ENOMEM;
        return false;
    } catch (const std::exception&) {
        LastRefusal = Refusal::WriteFailed;
        LastWriteError = 0;
        return false;
    }
    if (own) {
        // The file now holds what was written.
        for (std::size_t f = 0; f < Fields.size() && f < prints.size(); ++f) {
            Fields[f]->StoredName = Fields[f]->Name;
            Fields[f]->StoredPrint = prints[f];
        }
        deleted_.clear();
        stamp_ = StampFileWithPrint(FileName, writtenPrint);
        stampPath_ = FileName;
    }
    return true;
}
