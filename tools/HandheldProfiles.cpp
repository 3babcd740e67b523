/*
 * Plays the device side of several serial instruments for a DeviceSimulator: one that answers bare
 * command bytes with its whole memory, and others that answer addressed requests piece by piece.
 * Each constructor registers handlers that capture a shared_ptr to a State, so the setters and the
 * handlers work on the same data, guarded by that State's mutex. On the framed handheld and the
 * lab device the host first selects a data set and an item or block with 0x90, then reads 0xA2 in
 * chunks that RecordCursor tracks. The live recorder has no selection and hands out a queue
 * through 0xA1. Ok() builds an answer, Err() a device error, and an empty optional leaves the
 * request unanswered.
 */
#include "tools/HandheldProfiles.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace devsim {

namespace {

// High byte first: 0x1234 goes out as 12 34. The channel values of DataSetRecorder::RecordLocked
// are laid out the other way round, so this helper must not be used for them.
void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

Bytes U16(uint16_t v)
{
    Bytes out;
    PutU16(out, v);
    return out;
}

// The closing 0 byte ends the text for the host, so an empty text still yields one byte of data.
Bytes TextAnswer(const std::string& text)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// An argument the request does not carry reads as 0 instead of running past the buffer. A bare
// 0x90 therefore selects set 0, item 0, and a bare 'e' asks for a name rather than a unit.
uint8_t Arg(const Bytes& request, size_t i)
{
    return i < request.size() ? request[i] : 0;
}

// A whole answer payload: the echoed command and the data.
Bytes Ok(const Bytes& request, const Bytes& data)
{
    // One byte longer than the data, for the echoed command: flags 33 in answer to a 0x90 request
    // go out as 90 33.
    Bytes out(data.size() + 1);
    out[0] = Arg(request, 0);
    std::copy(data.begin(), data.end(), out.begin() + 1);
    return out;
}

// An error answer with the device's code.
Bytes Err(uint8_t code)
{
    // The leading 0 stands where Ok() echoes the command, which is how an error differs from an
    // answer; the second byte is the code.
    return Bytes {0x00, code};
}

// The cursor of a record transfer (0xA2 stored records, 0xA1 current
// ones): count request, next chunk, the same chunk again.
struct RecordCursor {
    size_t sent = 0;      // records sent before the last chunk
    size_t lastCount = 0; // records in the last chunk

    // The records of the last chunk that the request acknowledges: the bit
    // 0x80 says that chunk arrived, and so does a new read-out (0x40, after
    // the host read the channel layout again); a request with neither bit
    // says the last answer was lost: nothing is acknowledged, and the next
    // chunk starts with them again.
    size_t Acknowledge(uint8_t request)
    {
        const size_t acknowledged = (request & 0xC0) ? lastCount : 0;
        // Cleared so that one chunk cannot be acknowledged twice. Whoever hands out the next chunk
        // has to set lastCount again, as Answer() and the 0xA1 handler do.
        lastCount = 0;
        return acknowledged;
    }

    // records: the stored records; width: bytes per record in an answer.
    Bytes Answer(uint8_t request, const std::vector<Bytes>& records, size_t width, int limit, bool empty)
    {
        // The low six bits are the number of records asked for, 63 at most; the two high bits
        // carry the acknowledgement.
        const size_t wanted = request & 0x3F;
        // A count request: it rewinds the cursor to the first record and tells how many there are,
        // capped at 255 to fit the byte. 0x40 combined with a number, such as 0x42, does not come
        // here but acknowledges and reads on.
        if (request == 0x40 || wanted == 0) {
            sent = 0;
            lastCount = 0;
            return Bytes {0, static_cast<uint8_t>(std::min<size_t>(records.size(), 255))};
        }
        // With five records, 0x02 gives records 0 and 1 with 3 behind, and 0x82 moves sent to 2
        // and gives 2 and 3 with 1 behind. If that answer is lost, 0x02 leaves sent at 2 and gives
        // 2 and 3 again; the next 0x82 gives record 4 with 0 behind.
        sent += Acknowledge(request);
        // The inner min keeps the unsigned subtraction from wrapping when sent lies beyond the
        // end, as it can once a shorter list has replaced the one being read. The count is then 0
        // and the loop below touches no record.
        size_t count = std::min(wanted, records.size() - std::min(sent, records.size()));
        if (limit > 0)
            count = std::min(count, static_cast<size_t>(limit));
        if (empty)
            count = 0;
        // Remembers what was really given, after the limit and the empty switch, so that the next
        // acknowledgement moves sent by exactly that many.
        lastCount = count;
        const size_t behind = records.size() - std::min(sent + count, records.size());
        Bytes out {static_cast<uint8_t>(count), static_cast<uint8_t>(std::min<size_t>(behind, 255))};
        for (size_t r = 0; r < count; ++r) {
            Bytes record = records[sent + r];
            record.resize(width, 0xFF);
            out.insert(out.end(), record.begin(), record.end());
        }
        // The answer's length follows from the number asked for, not from the number given: two
        // records of width 2 asked and one left make 2 + 4 bytes, the last two 0xFF. The host has
        // to go by the count in the first byte.
        out.resize(2 + wanted * width, 0xFF);
        return out;
    }
};

} // namespace

// ------------------------------------------------------------------- raw

RawStreamBuilder& RawStreamBuilder::Add(const std::string& name, const std::string& material, uint16_t head,
                                        const std::vector<std::vector<int16_t>>& columns)
{
    // The name field is always 14 bytes: a shorter name is filled up with zeros, a longer one is
    // cut, and one of exactly 14 has no terminator.
    Bytes set(14, 0);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 14), set.begin());
    // The material has no fixed width, so its terminating 0 is what lets a reader find the fields
    // behind it. With the material "Oak" the columns start at byte 14 + 3 + 3 + 2 + 2 = 24 of the
    // set.
    set.insert(set.end(), material.begin(), material.end());
    set.push_back(0);
    set.push_back(0);
    set.push_back(0);
    PutU16(set, head);
    set.push_back(0);
    // The number of columns, and below the number of values in each, takes a single byte, so
    // neither may exceed 255. A column of two values adds 1 + 4 bytes.
    set.push_back(static_cast<uint8_t>(columns.size()));
    for (const auto& column : columns) {
        set.push_back(static_cast<uint8_t>(column.size()));
        for (int16_t v : column)
            PutU16(set, static_cast<uint16_t>(v));
    }
    sets_.push_back(std::move(set));
    return *this;
}

// Puts the count byte and two fixed bytes before the sets. A given count replaces the real number
// of sets in that byte only, so a stream can announce more or fewer sets than it holds.
Bytes RawStreamBuilder::Build(std::optional<int> count) const
{
    Bytes out {static_cast<uint8_t>(count.value_or(static_cast<int>(sets_.size()))), 0x34, 0x12};
    for (const Bytes& set : sets_)
        out.insert(out.end(), set.begin(), set.end());
    return out;
}

// Shared by the RawHandheld and the responder it registers. The initial memory of three zeros is
// also what an erase leaves behind: a count of 0 and no sets.
struct RawHandheld::State {
    mutable std::mutex m;
    Bytes memory {0, 0, 0};
    Bytes identify {'2', 0x00, 0x01};
    int cutAfter = -1;
    bool silentAfterErase = false;
    bool ignoreErase = false;
    bool erased = false;
    int erases = 0;
    int streams = 0;
    std::deque<int> flips; // per stream answer to come: the byte flipped, or -1

    // Takes each received byte as a command of its own and joins the replies in order, so bytes
    // that arrive together are answered together. Unknown bytes add nothing to the reply.
    Bytes Respond(const Bytes& received)
    {
        std::lock_guard<std::mutex> l(m);
        Bytes reply;
        for (uint8_t command : received) {
            // Checked for each byte, so the erase itself is still confirmed with 0x87 while the
            // bytes after it, even in the same batch, go unanswered and uncounted.
            if (erased && silentAfterErase)
                continue;
            switch (command) {
            case 0x92: reply.insert(reply.end(), identify.begin(), identify.end()); break;
            case 0x82: {
                ++streams;
                size_t n = memory.size();
                if (cutAfter >= 0)
                    n = std::min(n, static_cast<size_t>(cutAfter));
                // The reply may already hold answers to earlier bytes of the batch, so the
                // position to flip is counted from where this stream begins.
                const size_t start = reply.size();
                reply.insert(reply.end(), memory.begin(), memory.begin() + static_cast<long>(n));
                if (!flips.empty()) {
                    const int at = flips.front();
                    // One entry is used up per stream answer, even if it is -1 or lies behind the
                    // cut and changes nothing. With {5, -1} the first stream has byte 5 inverted
                    // and the second arrives intact.
                    flips.pop_front();
                    if (at >= 0 && static_cast<size_t>(at) < n)
                        reply[start + static_cast<size_t>(at)] ^= 0xFF;
                }
                break;
            }
            case 0x87:
                ++erases;
                erased = true;
                // With ignoreErase the device confirms the erase but keeps its memory, so only
                // another read of the stream shows that the data sets are still there.
                if (!ignoreErase)
                    memory = Bytes {0, 0, 0};
                reply.push_back(0x87);
                break;
            default: break;
            }
        }
        return reply;
    }
};

// The responder holds its own shared_ptr to the state, so it does not depend on the RawHandheld
// object staying alive. The setters below act on the same state and take effect with the next
// bytes received.
RawHandheld::RawHandheld(DeviceSimulator& sim) : state_(std::make_shared<State>())
{
    std::shared_ptr<State> state = state_;
    sim.SetRawResponder([state](const Bytes& received) { return state->Respond(received); });
}

// Does not reset the erased mark: a device that fell silent after an erase stays silent with its
// new memory until SilentAfterErase(false).
void RawHandheld::SetMemory(const Bytes& stream)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->memory = stream;
}

Bytes RawHandheld::Memory() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->memory;
}

void RawHandheld::SetIdentifyAnswer(const Bytes& answer)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->identify = answer;
}

// A negative number sends the whole memory, 0 sends none of it, and a number above the memory's
// size cuts nothing.
void RawHandheld::CutStreamAfter(int bytes)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->cutAfter = bytes;
}

// Replaces the entries not yet used up rather than adding to them.
void RawHandheld::FlipInStreams(const std::vector<int>& positions)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->flips.assign(positions.begin(), positions.end());
}

void RawHandheld::SilentAfterErase(bool on)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->silentAfterErase = on;
}

void RawHandheld::IgnoreErase(bool on)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->ignoreErase = on;
}

// Counts erase commands that were confirmed, including those IgnoreErase left without effect.
int RawHandheld::EraseCount() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->erases;
}

int RawHandheld::StreamRequests() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->streams;
}

// ------------------------------------------------------------------- bus

void BusProfile::SetSerial(uint32_t serial)
{
    sim_.Configure(id_, [serial](SimDevice& d) { d.serialNumber = serial; });
}

void BusProfile::SetDeviceType(int8_t type)
{
    sim_.Configure(id_, [type](SimDevice& d) { d.deviceType = type; });
}

// ---------------------------------------------------------------- framed

struct FramedHandheld::State {
    // The methods from Flags() on take this mutex themselves, whereas Alive() and Item() expect
    // the caller to hold it. It is not recursive, so those methods must not call one another.
    mutable std::mutex m;
    std::vector<HandheldDataSet> sets;
    size_t set = 0;
    size_t item = 0;
    int answersLeft = -1;
    bool emptyChunks = false;
    int requests = 0;
    size_t answerBytes = 0;
    RecordCursor cursor;

    // False when the device has gone silent.
    bool Alive()
    {
        // Counted before the silence check, so DataSetRequests() includes requests that got no
        // answer. A negative answersLeft means no limit; with AnswerOnly(2) two requests are
        // answered and the third and later ones are not.
        ++requests;
        if (answersLeft == 0)
            return false;
        if (answersLeft > 0)
            --answersLeft;
        return true;
    }
    // Null when the selection points outside the sets or items, which Flags() permits and
    // SetDataSets() can bring about.
    const HandheldItem* Item() const
    {
        if (set >= sets.size() || item >= sets[set].items.size())
            return nullptr;
        return &sets[set].items[item];
    }

    // Selects a set and an item for the requests that follow and describes them in one byte. The
    // first of three sets, at the first of two items, an existing measurement, gives 0x20 + 0x10 +
    // 0x01 + 0x02 = 0x33.
    std::optional<Bytes> Flags(const Bytes& request)
    {
        std::lock_guard<std::mutex> l(m);
        if (!Alive())
            return std::nullopt;
        const size_t askedSet = Arg(request, 1);
        const size_t askedItem = Arg(request, 2);
        // An item the device cannot read stays unselected.
        if (askedSet < sets.size() && askedItem < sets[askedSet].items.size()
            && sets[askedSet].items[askedItem].unreadable)
            return Err(102);
        // A selection out of range is kept as well and answered with flags 0; later reads then
        // find no item and get error 101 or no records.
        set = askedSet;
        item = askedItem;
        // Without this the next record request could acknowledge a chunk of the item selected
        // before and skip records of the new one.
        cursor = {};
        uint8_t flags = 0;
        if (set < sets.size()) {
            const HandheldDataSet& s = sets[set];
            if (set + 1 < sets.size())
                flags |= 0x20;
            if (item < s.items.size() && s.items[item].exists) {
                const HandheldItem& it = s.items[item];
                flags |= 0x10;
                if (it.measurement)
                    flags |= 0x01;
                if (it.single)
                    flags |= 0x04;
                // Set only when the selected item exists itself, so a host that follows this bit
                // stops at the first item that does not exist.
                if (item + 1 < s.items.size())
                    flags |= 0x02;
            }
        }
        return Ok(request, Bytes {flags});
    }

    // Ids below 128 belong to the selected set, ids from 128 up to the selected item. An id below
    // 128 with no valid set falls through to Item(), which is null then too, and so ends in error
    // 101.
    std::optional<Bytes> TextOf(const Bytes& request)
    {
        std::lock_guard<std::mutex> l(m);
        if (!Alive())
            return std::nullopt;
        const int id = Arg(request, 1);
        const std::map<int, std::string>* texts = nullptr;
        if (id < 128 && set < sets.size())
            texts = &sets[set].texts;
        else if (const HandheldItem* it = Item())
            texts = &it->texts;
        if (!texts || !texts->count(id))
            return Err(101); // no such property
        return Ok(request, TextAnswer(texts->at(id)));
    }

    std::optional<Bytes> ValueOf(const Bytes& request)
    {
        std::lock_guard<std::mutex> l(m);
        if (!Alive())
            return std::nullopt;
        const int id = Arg(request, 1);
        const std::map<int, uint16_t>* values = nullptr;
        if (id < 128 && set < sets.size()) {
            values = &sets[set].values;
        } else if (const HandheldItem* it = Item()) {
            // Fails the two ids 135 and 136 (0x87 and 0x88) with another code than the 101 of a
            // property that is absent, even if the item holds values for them.
            if ((id == 135 || id == 136) && it->failColourRange)
                return Err(100);
            values = &it->values;
        }
        if (!values || !values->count(id))
            return Err(101);
        return Ok(request, U16(values->at(id)));
    }

    std::optional<Bytes> Records(const Bytes& request)
    {
        std::lock_guard<std::mutex> l(m);
        if (!Alive())
            return std::nullopt;
        std::vector<Bytes> words;
        // Without a selected item the list stays empty, and the host gets a count of 0 instead of
        // an error.
        if (const HandheldItem* it = Item()) {
            for (uint16_t w : it->words)
                words.push_back(U16(w));
        }
        return Ok(request, cursor.Answer(Arg(request, 1), words, 2, 0, emptyChunks));
    }
};

FramedHandheld::FramedHandheld(DeviceSimulator& sim, uint8_t id)
    : BusProfile(sim, id), state_(std::make_shared<State>())
{
    std::shared_ptr<State> state = state_;
    sim.Configure(id, [state](SimDevice& d) {
        d.deviceType = 45;
        d.version = "Kelmo640 V3.1";
        // Adds up the answers' sizes, 7 bytes on top of each payload; an unanswered request adds
        // nothing. It may lock the mutex because the State method passed as its argument has
        // returned and released it by then.
        auto counted = [state](std::optional<Bytes> answer) {
            std::lock_guard<std::mutex> l(state->m);
            if (answer)
                state->answerBytes += answer->size() + 7;
            return answer;
        };
        d.OnFull(0x90, [state, counted](const Bytes& r) { return counted(state->Flags(r)); });
        d.OnFull(0x91, [state, counted](const Bytes& r) { return counted(state->TextOf(r)); });
        d.OnFull(0x92, [state, counted](const Bytes& r) { return counted(state->ValueOf(r)); });
        d.OnFull(0xA2, [state, counted](const Bytes& r) { return counted(state->Records(r)); });
    });
}

// Leaves the selection and the cursor as they were, so a new read-out has to begin with a 0x90
// request. Until then the bounds checks in State cover a shorter list.
void FramedHandheld::SetDataSets(const std::vector<HandheldDataSet>& sets)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->sets = sets;
}

// Has to name the same commands as the constructor registers through counted, or the two disagree
// on which requests the counters cover.
bool FramedHandheld::IsDataSetCommand(uint8_t command)
{
    return command == 0x90 || command == 0x91 || command == 0x92 || command == 0xA2;
}

void FramedHandheld::AnswerOnly(int requests)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->answersLeft = requests;
}

void FramedHandheld::EmptyChunks(bool on)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->emptyChunks = on;
}

int FramedHandheld::DataSetRequests() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->requests;
}

size_t FramedHandheld::DataSetAnswerBytes() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->answerBytes;
}

void FramedHandheld::SetSensingHead(const SensingHead& head)
{
    // A copy shared by all handlers below, so later changes to the caller's head have no effect;
    // another call is needed to pass them on.
    auto shared = std::make_shared<SensingHead>(head);
    sim_.ConfigureTunnel(id_, 1, 16, [shared](SimDevice& d) {
        d.serialNumber = shared->serial;
        d.OnFull(0xEF, [shared](const Bytes& r) -> std::optional<Bytes> {
            switch (Arg(r, 1)) {
            case 2: return Ok(r, U16(shared->identityAddress));
            case 4: return Ok(r, U16(shared->baseAddress));
            default: return Ok(r, U16(0));
            }
        });
        d.OnFull(0xF5, [shared](const Bytes& r) -> std::optional<Bytes> {
            // The address comes high byte first. The serial number takes two words: 0x00012345
            // reads as 0001 at the identity address and 2345 two further on. Addresses not listed
            // here read as 0xFFFF, not as an error.
            const int address = (Arg(r, 1) << 8) | Arg(r, 2);
            const int a = shared->identityAddress;
            if (address == a)
                return Ok(r, U16(static_cast<uint16_t>(shared->serial >> 16)));
            if (address == a + 2)
                return Ok(r, U16(static_cast<uint16_t>(shared->serial & 0xFFFF)));
            if (address == a + 20)
                return Ok(r, U16(shared->revision));
            if (address == a + 24)
                return Ok(r, U16(static_cast<uint16_t>(shared->curves.size())));
            return Ok(r, U16(0xFFFF));
        });
        auto curve = [shared](const Bytes& r) -> const HeadCurve* {
            // Curves are numbered from 1 here, so number 0 is refused; the lab device and the
            // recorder below count theirs from 0.
            const size_t k = Arg(r, 1);
            if (k < 1 || k > shared->curves.size())
                return nullptr;
            return &shared->curves[k - 1];
        };
        d.OnFull('e', [curve](const Bytes& r) -> std::optional<Bytes> {
            const HeadCurve* c = curve(r);
            if (!c)
                return Err(106);
            return Ok(r, TextAnswer(Arg(r, 2) == 0 ? c->name : c->unit));
        });
        d.OnFull('L', [curve](const Bytes& r) -> std::optional<Bytes> {
            const HeadCurve* c = curve(r);
            const size_t index = Arg(r, 2);
            // A broken curve still gives its name, unit and points; only its parameters fail, so
            // the host meets the error partway through reading it.
            if (!c || c->broken || index >= 13)
                return Err(106);
            return Ok(r, U16(c->parameters[index]));
        });
        d.OnFull('J', [curve](const Bytes& r) -> std::optional<Bytes> {
            const HeadCurve* c = curve(r);
            const size_t point = Arg(r, 2);
            if (!c || point >= c->points.size())
                return Err(106);
            Bytes out = U16(c->points[point].first);
            PutU16(out, c->points[point].second);
            return Ok(r, out);
        });
    });
}

// ------------------------------------------------------------------- lab

struct LabDevice::State {
    mutable std::mutex m;
    std::vector<LabDataSet> sets;
    std::vector<LabCurve> curves;
    size_t set = 0;
    size_t block = 0;
    int answersLeft = -1;
    int chunkLimit = 0;
    RecordCursor cursor;

    bool Alive()
    {
        if (answersLeft == 0)
            return false;
        if (answersLeft > 0)
            --answersLeft;
        return true;
    }
};

LabDevice::LabDevice(DeviceSimulator& sim, uint8_t id) : BusProfile(sim, id), state_(std::make_shared<State>())
{
    std::shared_ptr<State> s = state_;
    sim.Configure(id, [s](SimDevice& d) {
        d.deviceType = 9;
        d.version = "KLab 2.4";
        // Wraps each handler so that it runs with the mutex held and uses up one of the allowed
        // answers. A body must therefore not lock the mutex itself, and a handler registered
        // without the wrapper would escape AnswerOnly().
        auto guarded = [s](auto body) {
            return [s, body](const Bytes& r) -> std::optional<Bytes> {
                std::lock_guard<std::mutex> l(s->m);
                if (!s->Alive())
                    return std::nullopt;
                return body(r);
            };
        };
        d.OnFull(0x90, guarded([s](const Bytes& r) -> std::optional<Bytes> {
            s->set = Arg(r, 1);
            s->block = Arg(r, 2);
            s->cursor = {};
            // A set that does not exist reports 0 blocks, and a real one 127 at most. The block
            // number itself is not checked here but when its records are read.
            const size_t blocks = s->set < s->sets.size() ? s->sets[s->set].blocks.size() : 0;
            return Ok(r, Bytes {static_cast<uint8_t>(std::min<size_t>(blocks, 127))});
        }));
        d.OnFull(0x94, guarded([s](const Bytes& r) -> std::optional<Bytes> {
            const size_t c = Arg(r, 1);
            uint8_t kind = 0;
            if (s->set < s->sets.size() && c < s->sets[s->set].channelKinds.size())
                kind = s->sets[s->set].channelKinds[c];
            return Ok(r, Bytes {kind});
        }));
        d.OnFull('e', guarded([s](const Bytes& r) -> std::optional<Bytes> {
            const size_t k = Arg(r, 1);
            if (k >= s->curves.size())
                return Err(106);
            return Ok(r, TextAnswer(Arg(r, 2) == 0 ? s->curves[k].name : s->curves[k].unit));
        }));
        d.OnFull('L', guarded([s](const Bytes& r) -> std::optional<Bytes> {
            const size_t k = Arg(r, 1);
            if (k >= s->curves.size())
                return Err(106);
            // Only parameter 11 carries a value, the curve's divisor; the others read as 0.
            return Ok(r, U16(Arg(r, 2) == 11 ? s->curves[k].divisor : 0));
        }));
        d.OnFull('K', guarded([s](const Bytes& r) -> std::optional<Bytes> {
            if (Arg(r, 1) != 1)
                return Ok(r, U16(0));
            // Gives the highest curve number, not how many there are: three curves read as 2. One
            // curve and none both read as 0, and only a read of curve 0 tells them apart, with
            // error 106 if there is none.
            return Ok(r, U16(static_cast<uint16_t>(s->curves.empty() ? 0 : s->curves.size() - 1)));
        }));
        d.OnFull(0xEF, guarded([](const Bytes& r) -> std::optional<Bytes> { return Ok(r, U16(0x2000)); }));
        d.OnFull(0xA2, guarded([s](const Bytes& r) -> std::optional<Bytes> {
            static const std::vector<Bytes> none;
            const std::vector<Bytes>* records = &none;
            if (s->set < s->sets.size() && s->block < s->sets[s->set].blocks.size())
                records = &s->sets[s->set].blocks[s->block];
            // The first record sets the width for the whole block: RecordCursor cuts longer
            // records to it and fills shorter ones with 0xFF. An empty block has width 0 and
            // answers with the two count bytes alone.
            const size_t width = records->empty() ? 0 : records->front().size();
            return Ok(r, s->cursor.Answer(Arg(r, 1), *records, width, s->chunkLimit, false));
        }));
    });
}

void LabDevice::SetDataSets(const std::vector<LabDataSet>& sets)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->sets = sets;
}

void LabDevice::SetCurves(const std::vector<LabCurve>& curves)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->curves = curves;
}

void LabDevice::AnswerOnly(int requests)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->answersLeft = requests;
}

// Gives fewer records per chunk than asked for, while the answer keeps its full length. 0 or less
// lifts the limit.
void LabDevice::LimitChunk(int records)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->chunkLimit = records;
}

// ------------------------------------------------------------ live data sets

struct DataSetRecorder::State {
    mutable std::mutex m;
    std::vector<uint8_t> kinds;
    std::vector<LabCurve> curves;
    std::deque<Bytes> queue;
    bool automatic = false;
    int measured = 0;
    int requests = 0;
    RecordCursor cursor;  // the records of the last answer, until acknowledged
    int given = 0;        // records given and acknowledged so far
    int refuseAfter = -1; // records after which the request is refused
    uint8_t refusal = 101;

    // Bytes per record under the present channels; the caller holds the mutex.
    size_t Width() const
    {
        size_t width = 0;
        for (uint8_t kind : kinds)
            width += static_cast<size_t>(DataSetRecorder::ChannelWidth(kind));
        return width;
    }
};

int DataSetRecorder::ChannelWidth(uint8_t kind)
{
    return kind == 18 ? 12 : kind == 82 ? 4 : 2;
}

// Serves records from a queue that AddRecords() or the automatic mode fills. Unlike the lab device
// there is nothing to select, and a record exists only until the host acknowledges it.
DataSetRecorder::DataSetRecorder(DeviceSimulator& sim, uint8_t id)
    : BusProfile(sim, id), state_(std::make_shared<State>())
{
    std::shared_ptr<State> s = state_;
    sim.Configure(id, [s](SimDevice& d) {
        d.deviceType = 9;
        d.version = "KLog 1.0";
        d.OnFull(0x94, [s](const Bytes& r) -> std::optional<Bytes> {
            std::lock_guard<std::mutex> l(s->m);
            const size_t c = Arg(r, 1);
            return Ok(r, Bytes {c < s->kinds.size() ? s->kinds[c] : uint8_t(0)});
        });
        d.OnFull('e', [s](const Bytes& r) -> std::optional<Bytes> {
            std::lock_guard<std::mutex> l(s->m);
            const size_t k = Arg(r, 1);
            if (k >= s->curves.size() || Arg(r, 2) > 1)
                return Err(106);
            return Ok(r, TextAnswer(Arg(r, 2) == 0 ? s->curves[k].name : s->curves[k].unit));
        });
        d.OnFull('L', [s](const Bytes& r) -> std::optional<Bytes> {
            std::lock_guard<std::mutex> l(s->m);
            const size_t k = Arg(r, 1);
            if (k >= s->curves.size())
                return Err(106);
            return Ok(r, U16(Arg(r, 2) == 11 ? s->curves[k].divisor : 0));
        });
        d.OnFull('K', [s](const Bytes& r) -> std::optional<Bytes> {
            std::lock_guard<std::mutex> l(s->m);
            if (Arg(r, 1) != 1)
                return Ok(r, U16(0));
            return Ok(r, U16(static_cast<uint16_t>(s->curves.empty() ? 0 : s->curves.size() - 1)));
        });
        d.OnFull(0xEF, [](const Bytes& r) -> std::optional<Bytes> { return Ok(r, U16(0x2000)); });
        d.OnFull(0xA1, [s](const Bytes& r) -> std::optional<Bytes> {
            std::lock_guard<std::mutex> l(s->m);
            if (r.size() < 2)
                return Err(119);
            const size_t wanted = Arg(r, 1) & 0x3F;
            const size_t width = s->Width();
            // The 3 bytes are the echoed command and the two count bytes; the whole payload has to
            // fit in 255. Channels of 12, 4 and 2 bytes make a width of 18: 14 records give 255
            // and pass, 15 give 273 and are refused. This comes before the acknowledgement, so a
            // refused size leaves the queue and the counters alone.
            if (wanted * width + 3 > 255)
                return Err(119);
            ++s->requests;
            // The records of the last answer leave the queue only once
            // acknowledged; otherwise they are given again.
            const size_t acknowledged = std::min(s->cursor.Acknowledge(Arg(r, 1)), s->queue.size());
            s->queue.erase(s->queue.begin(), s->queue.begin() + static_cast<std::ptrdiff_t>(acknowledged));
            s->given += static_cast<int>(acknowledged);
            // Compares acknowledged records only, and between answers, so the host can end up with
            // more than the limit: with a limit of 3 and chunks of 2 it is refused after 4. A
            // limit of 0 refuses from the first request on.
            if (s->refuseAfter >= 0 && s->given >= s->refuseAfter)
                return Err(s->refusal);
            // Measures a record only when nothing is waiting, so an unacknowledged one is given
            // again rather than followed by a new one. The first has second 0 and the value 100 on
            // its channels, the next second 1 and 101.
            if (s->queue.empty() && s->automatic && wanted > 0) {
                s->queue.push_back(RecordLocked(*s, s->measured,
                                                std::vector<uint16_t>(s->kinds.size(), static_cast<uint16_t>(100 + s->measured))));
                ++s->measured;
            }
            Bytes data = {0, 0};
            size_t given = 0;
            for (; given < wanted && given < s->queue.size(); ++given) {
                Bytes record = s->queue[given];
                // Brings records queued under other channels to the present width, so that the
                // host can split the answer evenly.
                record.resize(width, 0);
                data.insert(data.end(), record.begin(), record.end());
            }
            data[0] = static_cast<uint8_t>(given);
            // Only this field of the cursor is used here; the place in the list is the front of
            // the queue, which moves when records are erased.
            s->cursor.lastCount = given;
            data.resize(2 + wanted * width, 0);
            return Ok(r, data);
        });
    });
}

// Takes the state by reference and does not lock, because the 0xA1 handler calls it with the mutex
// already held.
Bytes DataSetRecorder::RecordLocked(const State& s, int second, const std::vector<uint16_t>& values)
{
    Bytes record;
    size_t next = 0;
    for (uint8_t kind : s.kinds) {
        if (kind == 18) {
            char text[32];
            // Six fixed digits, then a clock that starts at 09:00:00 and wraps at midnight: second
            // 3725 gives 10:02:05, stored as the bytes 1 0 0 2 0 5.
            std::snprintf(text, sizeof text, "261214%02d%02d%02d", (9 + second / 3600) % 24, (second / 60) % 60,
                          second % 60);
            // The calendar channel holds the digits' values, not their characters.
            for (int i = 0; i < 12; ++i)
                record.push_back(static_cast<uint8_t>(text[i] - '0'));
        } else {
            // Calendar channels use up no value, so the values match the remaining channels in
            // order; channels beyond the list get 0.
            const uint16_t value = next < values.size() ? values[next] : 0;
            ++next;
            // Low byte first, the rest zero: 100 becomes 64 00 in a two-byte channel and 64 00 00
            // 00 in one of kind 82.
            for (int i = 0; i < ChannelWidth(kind); ++i)
                record.push_back(i == 0 ? static_cast<uint8_t>(value & 0xFF) : i == 1 ? static_cast<uint8_t>(value >> 8) : 0);
        }
    }
    return record;
}

// Builds the record from the channels set at the time of the call, so SetChannels() has to come
// first; without channels the record is empty.
Bytes DataSetRecorder::Record(int second, uint16_t value) const
{
    std::lock_guard<std::mutex> l(state_->m);
    return RecordLocked(*state_, second, std::vector<uint16_t>(state_->kinds.size(), value));
}

Bytes DataSetRecorder::Record(int second, const std::vector<uint16_t>& values) const
{
    std::lock_guard<std::mutex> l(state_->m);
    return RecordLocked(*state_, second, values);
}

void DataSetRecorder::SetChannels(const std::vector<uint8_t>& kinds)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->kinds = kinds;
}

void DataSetRecorder::SetCurves(const std::vector<LabCurve>& curves)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->curves = curves;
}

void DataSetRecorder::AddRecords(const std::vector<Bytes>& records)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->queue.insert(state_->queue.end(), records.begin(), records.end());
}

void DataSetRecorder::SetAutomatic(bool on)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->automatic = on;
}

void DataSetRecorder::RefuseRecordsAfter(int records, uint8_t code)
{
    std::lock_guard<std::mutex> l(state_->m);
    state_->refuseAfter = records;
    state_->refusal = code;
}

// Includes requests answered with the refusal code, but not those turned down for their length or
// size.
int DataSetRecorder::RecordRequests() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->requests;
}

// Records of the latest answer count only once a later request carries 0x80 or 0x40, so this lags
// behind what has been sent.
int DataSetRecorder::RecordsAcknowledged() const
{
    std::lock_guard<std::mutex> l(state_->m);
    return state_->given;
}

} // namespace devsim
