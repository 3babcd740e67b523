/*
 * Computes one step of a sequence cell by cell, keeps the item lists from which its operation and
 * operands are chosen, and turns the step into text and back. The operation code ties these
 * together: it selects the table entry with Y use, parameter count and defaults, the label, and
 * the branch in Evaluate. Source indexes count from the input through the earlier results to the
 * layers or channels, so their meaning depends on the step number. Evaluate turns each operand
 * into a grid first, which lets one loop serve all kinds of source. Earlier steps are read through
 * their result grids and must therefore be evaluated first.
 */
#include "analysis/SequenceStep.h"

#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Locale.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Numbers for GetText, looked up when a label is built, so that RelabelTexts picks up a changed
// language.
constexpr int kTextActualPlot = 2207;
constexpr int kTextMainChartValues = 2205;
constexpr int kTextResult = 2208;
constexpr int kTextShowValue = 2211;
constexpr int kTextOpticalAlarm = 2210;
constexpr int kTextChannel = 2214;
constexpr int kTextLayer = 2215;
constexpr int kTextResultOfStep = 2309;

const int kOfflineCodes[] = {0, 1, 2, 3, 4, 5, 6, 7};
// The order here is the display order, so a position is not a code: online, position 4 holds code
// 12 and position 5 holds code 8. OperationCodeOf translates.
const int kOnlineCodes[] = {0, 1, 2, 3, 12, 8, 9, 10, 11, 13};

// What the operation table says of codes 0 to 13.
struct OperationInfo {
    bool hasY;
    int paramCount;
    // Defaults set when the operation is chosen anew; NaN: left as it is.
    double a, b;
};
constexpr double kKeep = NAN;
// Indexed by code, so the order is fixed and there must be an entry for each code from 0 to
// LastCode. A parameter count may not exceed MaxParams.
const OperationInfo kOperations[] = {
    {true, 0, kKeep, kKeep},  // 0  X+Y
    {true, 0, kKeep, kKeep},  // 1  X-Y
    {true, 0, kKeep, kKeep},  // 2  X*Y
    {true, 0, kKeep, kKeep},  // 3  X/Y
    {true, 1, 1, kKeep},      // 4  X>Y? A : X
    {true, 1, 1, kKeep},      // 5  X<Y? A : X
    {true, 2, 1, 0},          // 6  X>Y? A : B
    {false, 2, 1, 0},         // 7  X, shown for A seconds, saved when B
    {false, 2, 0, 0},         // 8  A < X < B
    {false, 2, 0, 0},         // 9  X < A, plus X > B
    {false, 1, 0, kKeep},     // 10 X > A
    {false, 1, 0, kKeep},     // 11 X < A
    {false, 1, 1, kKeep},     // 12 X A samples back
    {false, 0, kKeep, kKeep}, // 13 optical alarm
};

// n is the step's own number, which also names its result: step 2 with code 0 reads "R2=X+Y". The
// conditions must match the branches in Evaluate.
std::string OperationText(int code, int n)
{
    const std::string r = "R" + IntToStr(n);
    switch (code) {
    case 0: return r + "=X+Y";
    case 1: return r + "=X-Y";
    case 2: return r + "=X*Y";
    case 3: return r + "=X/Y";
    case 4: return "X>Y? 1:" + r + "=A 0:" + r + "=X";
    case 5: return "X<Y? 1:" + r + "=A 0:" + r + "=X";
    case 6: return "X>Y? 1:" + r + "=A 0:" + r + "=B";
    case 7: return r + "=X;" + GetText(kTextShowValue);
    case 8: return r + "=X>A? * X<B?";
    case 9: return r + "=X<A? + X>B?";
    case 10: return r + "=X>A?";
    case 11: return r + "=X<A?";
    case 12: return r + "=X(t-A)";
    case 13: return r + "=X>0?->" + GetText(kTextOpticalAlarm);
    default: return "";
    }
}

// The code itself is stored in the pointer's bits; it points to nothing and must not be
// dereferenced. OperationCodeOf reverses the cast.
void* CodeObject(int code)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(code));
}

// A whole number of a parameter, held within the range of int.
int Truncated(double value)
{
    int whole = 0;
    if (TruncFits(value, whole))
        return whole;
    // A value that does not fit goes to the end of the range on its side: 3000000000 gives
    // INT_MAX.
    return value > 0 ? INT_MAX : INT_MIN;
}

} // namespace

int OperationCodeOf(const TStringList& operations, int index)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(operations.Objects(index)));
}

CSequenceStep::CSequenceStep(int stepNumber, const CSequenceStepView& earlierSteps, int mode, int sourceCount)
    : earlier_(earlierSteps), mode_(mode), sourceCount_(sourceCount), stepNumber_(stepNumber)
{
    // Any other mode leaves all lists empty.
    if (mode != Offline && mode != Online)
        return;
    if (sourceCount > 0)
        YSources = std::make_unique<TStringList>();
    // X may name channels online but no layers offline. Step 2 with 4 sources has 3 X items
    // offline (input, R0, R1) and 7 online.
    const int xItems = stepNumber + 1 + (mode == Online ? sourceCount : 0);
    for (int i = 0; i < xItems; ++i)
        XSources.AddObject("", CodeObject(i));
    // Y gets the sources in both modes. The items start without text; RelabelTexts fills them in
    // below from their positions.
    if (YSources)
        for (int i = 0; i <= stepNumber + sourceCount; ++i)
            YSources->AddObject("", CodeObject(i));
    RelabelTexts();
}

// The operations are rebuilt, but the source lists are relabelled item by item, so that
// placeholders added by FromText survive.
void CSequenceStep::RelabelTexts()
{
    if (mode_ != Offline && mode_ != Online)
        return;
    Operations.Clear();
    if (mode_ == Offline)
        for (int code : kOfflineCodes)
            Operations.AddObject(OperationText(code, stepNumber_), CodeObject(code));
    else
        for (int code : kOnlineCodes)
            Operations.AddObject(OperationText(code, stepNumber_), CodeObject(code));
    // Item i names the plot or chart (0), result i - 1 (up to the step
    // number), or layer or channel i - step number, bracketed where the
    // data has no such layer.
    auto relabel = [this](TStringList& list) {
        for (int i = 0; i < list.Count(); ++i) {
            // For step 2 with 1 source, item 2 gives o = -1 and names R1, item 3 gives o = 0 and
            // names source 1, and item 4 gives o = 1 and is bracketed.
            const int o = i - stepNumber_ - 1;
            const std::string item = o < 0 ? ResultItem(i) : SourceItem(o + 1);
            list.Put(i, o < sourceCount_ ? item : "[" + item + "]");
        }
    };
    relabel(XSources);
    if (YSources)
        relabel(*YSources);
}

std::string CSequenceStep::ResultItem(int i) const
{
    if (i == 0)
        return GetText(mode_ == Online ? kTextMainChartValues : kTextActualPlot);
    return GetText(kTextResult) + " R" + IntToStr(i - 1);
}

std::string CSequenceStep::SourceItem(int i) const
{
    return GetText(mode_ == Online ? kTextChannel : kTextLayer) + IntToStr(i);
}

int CSequenceStep::GetOperationIndex() const
{
    for (int i = 0; i < Operations.Count(); ++i)
        if (OperationCodeOf(Operations, i) == code_)
            return i;
    // Happens for a code the mode does not offer, such as code 9 in an offline step.
    return -1;
}

bool CSequenceStep::SetOperation(int code)
{
    if (code < 0)
        return false;
    // A code above LastCode has no table entry: the Y use and parameter count of the previous
    // operation stay in force, and Evaluate computes X+Y.
    if (code <= LastCode) {
        const OperationInfo& info = kOperations[code];
        hasY_ = info.hasY;
        paramCount_ = info.paramCount;
        // Choosing the same operation again keeps the user's parameters. Going from code 8 to code
        // 10 sets A to 0 and leaves B alone, as its default is NaN.
        if (code != code_) {
            if (!std::isnan(info.a))
                Params[0] = info.a;
            if (!std::isnan(info.b))
                Params[1] = info.b;
        }
    }
    code_ = code;
    return true;
}

bool CSequenceStep::SetOperandX(int sourceIndex, std::string& text)
{
    return SetOperand(OperandX, false, sourceIndex, text);
}

bool CSequenceStep::SetOperandY(int sourceIndex, std::string& text)
{
    return SetOperand(OperandY, true, sourceIndex, text);
}

bool CSequenceStep::SetOperand(StepOperand& operand, bool isY, int sourceIndex, std::string& text)
{
    // The delayed operation works on the input alone, so whatever source is asked for becomes 0,
    // for Y as well.
    if (code_ == CodeDelayed)
        sourceIndex = 0;
    operand.SourceIndex = sourceIndex;
    if (sourceIndex == -1) {
        operand.SourceKind = StepOperand::KindConstant;
        // text is written back so that the caller can display the constant actually used.
        if (!ReadFilterReal(text, operand.Constant)) {
            operand.Constant = 1.0;
            text = std::string("1") + DecimalSeparator() + "0";
        }
    } else if (sourceIndex >= 0) {
        // For step 2, source 0 is the input, 1 and 2 are R0 and R1, and 3 upwards is the second
        // grid.
        operand.SourceKind = sourceIndex == 0                ? StepOperand::KindInput
                             : sourceIndex <= stepNumber_    ? StepOperand::KindEarlierResult
                                                             : StepOperand::KindSecondGrid;
        // Up to the step number both lists hold the same items, so YSources is needed only for
        // sources beyond it. An index past the end of the list leaves text as it was.
        const TStringList& list = isY && YSources && sourceIndex > stepNumber_ ? *YSources : XSources;
        if (sourceIndex < list.Count())
            text = list[sourceIndex];
    }
    return true;
}

int CSequenceStep::GetYLayerIndex() const
{
    // For step 2, source 3 is layer 0 and source 4 is layer 1.
    return OperandY.SourceIndex > stepNumber_ ? OperandY.SourceIndex - stepNumber_ - 1 : -1;
}

double** CSequenceStep::OperandGrid(const StepOperand& operand, double** input, double** second,
                                    C2DArray& constant) const
{
    switch (operand.SourceKind) {
    case StepOperand::KindInput:
        return input;
    case StepOperand::KindSecondGrid:
        return second;
    case StepOperand::KindEarlierResult: {
        // An earlier step that has not computed a result of this size yet
        // has nothing to give.
        const int k = operand.SourceIndex - 1;
        if (k < 0 || k >= static_cast<int>(earlier_.size()) || !earlier_[static_cast<size_t>(k)])
            return nullptr;
        const CSequenceStep& step = *earlier_[static_cast<size_t>(k)];
        // Compares with the size Evaluate has just set for this step. A smaller grid would be read
        // past its end; a larger one will do.
        if (!step.Result() || step.lastFirst_ < lastFirst_ || step.lastSecond_ < lastSecond_)
            return nullptr;
        return step.Result();
    }
    case StepOperand::KindConstant:
        // Filled to full size so that the loop in Evaluate can read a constant like any other
        // grid. The memory belongs to the caller's array.
        constant.Reset(lastFirst_ + 1, lastSecond_ + 1, true, operand.Constant);
        return constant.Get();
    default:
        return nullptr;
    }
}

int CSequenceStep::Evaluate(int lastFirst, int lastSecond, double** input, std::string& message, double** second)
{
    // Has to come before the operands are looked up, since OperandGrid sizes constants and checks
    // earlier results by these indexes. With an unchanged size the grid is reused and the loop
    // overwrites it.
    if (lastFirst != lastFirst_ || lastSecond != lastSecond_) {
        result_.Clear();
        result_.Reset(lastFirst + 1, lastSecond + 1, true, 0.0);
        lastFirst_ = lastFirst;
        lastSecond_ = lastSecond;
    }
    message.clear();
    leftRange_ = 0;
    int returned = 0;

    // X naming a layer or channel is not computed; neither is an operand
    // without a grid that the operation needs. Y is read for its markers
    // whenever it has a grid, and left out when an operation without Y has
    // none.
    if (OperandX.SourceKind == StepOperand::KindSecondGrid)
        return -1;
    // These hold the memory behind xGrid and yGrid when an operand is a constant, so they must
    // live until the loop has ended.
    C2DArray constantX, constantY;
    double** xGrid = OperandGrid(OperandX, input, second, constantX);
    double** yGrid = OperandGrid(OperandY, input, second, constantY);
    if (!xGrid || (!yGrid && hasY_))
        return -1;

    const double a = Params[0];
    const double b = Params[1];
    double** result = result_.Get();
    bool fired = false;
    for (int i = 0; i <= lastFirst; ++i) {
        // A large field takes a while: the window answers between columns.
        PulseProgress(static_cast<uint64_t>(i), static_cast<uint64_t>(lastFirst) + 1);
        for (int j = 0; j <= lastSecond; ++j) {
            const double x = xGrid[i][j];
            // The 0.0 has no effect on codes 7 to 13, which do not use y; a higher code without Y
            // gives x + 0.
            const double y = yGrid ? yGrid[i][j] : 0.0;
            double& cell = result[i][j];
            // The markers are handled before any arithmetic, which would turn them into ordinary
            // numbers. Leaving the cell here also keeps inherited markers out of the leftRange_
            // count.
            if (x == MF_NO_VALUE || y == MF_NO_VALUE) {
                cell = MF_NO_VALUE;
                continue;
            }
            if (x == MF_MARKED_NO_VALUE || y == MF_MARKED_NO_VALUE) {
                cell = MF_MARKED_NO_VALUE;
                continue;
            }
            switch (code_) {
            case 1: cell = x - y; break;
            case 2: cell = x * y; break;
            // Division by zero gives 0 and so does not count as a value that left the range.
            case 3: cell = y == 0 ? 0.0 : x / y; break;
            case 4: cell = x > y ? a : x; break;
            case 5: cell = x < y ? a : x; break;
            case 6: cell = x > y ? a : b; break;
            case 7: cell = x; break;
            // Both limits are exclusive: with A = 1 and B = 3, X = 2 gives 1 while X = 1 and X = 3
            // give 0.
            case 8: cell = a < x && x < b ? 1.0 : 0.0; break;
            // The two tests add up: with A = 5 and B = 2, X = 3 meets both and gives 2.
            case 9: cell = (x < a ? 1.0 : 0.0) + (x > b ? 1.0 : 0.0); break;
            case 10: cell = x > a ? 1.0 : 0.0; break;
            case 11: cell = x < a ? 1.0 : 0.0; break;
            // The result comes from the second grid; X only decides whether the cell carries a
            // marker. Without that grid X passes through.
            case 12: cell = second ? second[i][j] : x; break;
            case 13:
                // Fires where its text says: at every X above 0.
                if (x > 0) {
                    // The blank goes between cells only: hits at (0,3) and (2,1) give "0;3 2;1".
                    if (fired)
                        message += " ";
                    message += IntToStr(i) + ";" + IntToStr(j);
                    fired = true;
                    returned = 1;
                    cell = 1.0;
                } else {
                    cell = 0.0;
                }
                break;
            default: cell = x + y; break;
            }
            // Applies to all operations alike: 1e308 * 10 overflows, so the cell gets no value and
            // is counted.
            cell = KeptInRange(cell, leftRange_);
        }
    }
    if (code_ == CodeShowValue) {
        // RunRecord takes the returned number as the display time in seconds and the message as
        // the result's name, so B above 0 is what asks for saving.
        returned = Truncated(a);
        if (b > 0)
            message = GetText(kTextResultOfStep) + IntToStr(stepNumber_);
    } else if (code_ == CodeDelayed && second) {
        returned = Truncated(a);
    }
    return returned;
}

std::string CSequenceStep::ToText() const
{
    std::string text = Name + "|" + IntToStr(OperandX.SourceIndex) + "|" + FloatToStr(OperandX.Constant) + "|"
                       + IntToStr(OperandY.SourceIndex) + "|" + FloatToStr(OperandY.Constant) + "|"
                       + IntToStr(code_) + "|" + IntToStr(paramCount_);
    // Only the parameters in use are written, so the filter's place varies: with 2 parameters it
    // is field 9, counted from 0.
    for (int i = 0; i < paramCount_ && i < MaxParams; ++i)
        text += "|" + FilterRealText(Params[static_cast<size_t>(i)]);
    if (Filter)
        text += "|" + Filter->ToText();
    return text;
}

// Fields take effect as they are read, so after a refusal the name and operands may already be the
// new ones. False can also mean that all was read but Y names a source the data lacks.
bool CSequenceStep::FromText(const std::string& text)
{
    TStringList fields;
    SplitString(text, '|', fields);
    if (fields.Count() < 7)
        return false;
    // A field that does not read ends the reading without a filter.
    auto refuse = [this] {
        Filter.reset();
        return false;
    };

    Name = fields[0];
    double xConstant = 0;
    if (!ReadFilterReal(fields[2], xConstant))
        return refuse();
    // Set here because SetOperand stores a constant only for source -1; this way the stored
    // constant is kept for a grid source too.
    OperandX.Constant = xConstant;
    // A source that is no number counts as -1 and makes the operand a constant.
    const int xIndex = StrToIntDef(fields[1], -1);
    if (xIndex < -1 || xIndex >= XSources.Count())
        return refuse();
    // A copy, since SetOperandX may overwrite the text it is given.
    std::string xText = fields[2];
    SetOperandX(xIndex, xText);

    double yConstant = 0;
    if (!ReadFilterReal(fields[4], yConstant))
        return refuse();
    OperandY.Constant = yConstant;
    const int yIndex = StrToIntDef(fields[3], -1);
    // Limits how many placeholder items a text can create: for step 2 the highest index accepted
    // is 1002.
    if (yIndex < -1 || yIndex - stepNumber_ > MaxPlaceholderSources)
        return refuse();
    bool result = true;
    // Must be done before SetOperandY, which takes its text from this list. For step 2 with 1
    // source, Y source 4 gives items 0 to 2 as usual, source 1 plain and source 2 in brackets.
    if (yIndex > stepNumber_ && (yIndex - stepNumber_ > sourceCount_ || !YSources)) {
        // Keep the index visible: the known layers or channels plain, the
        // missing ones in brackets.
        result = false;
        if (!YSources)
            YSources = std::make_unique<TStringList>();
        YSources->Clear();
        for (int i = 0; i <= stepNumber_; ++i)
            YSources->AddObject(ResultItem(i), CodeObject(i));
        for (int o = 0; o < yIndex - stepNumber_; ++o) {
            const std::string item = SourceItem(o + 1);
            YSources->AddObject(o < sourceCount_ ? item : "[" + item + "]", CodeObject(stepNumber_ + o + 1));
        }
    }
    std::string yText = fields[4];
    SetOperandY(yIndex, yText);

    int code = 0;
    if (!TryStrToInt(fields[5], code))
        return refuse();
    // The stored operation is taken as it stands: its defaults are for a
    // newly chosen operation, not for parameters the text leaves out.
    code_ = code;
    SetOperation(code);
    int count = 0;
    // Three parameters are kept; a text naming more, or fewer fields than
    // it names, does not read.
    if (!TryStrToInt(fields[6], count) || count < 0 || count > MaxParams || fields.Count() < 7 + count)
        return refuse();
    // Read into a copy, so that one unreadable parameter leaves all of Params as they were.
    std::array<double, MaxParams> params = Params;
    for (int i = 0; i < count; ++i)
        if (!ReadFilterReal(fields[7 + i], params[static_cast<size_t>(i)]))
            return refuse();
    Params = params;
    paramCount_ = count;
    // For codes up to LastCode this puts the table's parameter count back in place of the one from
    // the text; the text's count lasts only for higher codes.
    SetOperation(code);

    if (fields.Count() > 7 + count) {
        Filter = std::make_unique<CFilter>(2300, 2301);
        Filter->FromText(fields[7 + count]);
    } else {
        // A text without a filter field removes the filter the step had before.
        Filter.reset();
    }
    return result;
}
