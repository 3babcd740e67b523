#include "recording/BroadcastPolls.h"

#include "device/RepeatedRead.h"
#include "modules/ErrorCodes.h"

#include <algorithm>

std::vector<PolledAnswer> CBroadcastPolls::Measure(int sensors, const BusCommands& bus)
{
    std::vector<PolledAnswer> answers = PollAll(sensors, bus);
    // A second measurement is a measurement like the first: it can cost
    // time, never a value.
    if (NothingMeasured(answers))
        answers = PollAll(sensors, bus);
    previous_.assign(answers.size(), std::nullopt);
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i].ok)
            previous_[i] = answers[i].values;
    return answers;
}

std::vector<PolledAnswer> CBroadcastPolls::PollAll(int sensors, const BusCommands& bus) const
{
    bus.measure();
    std::vector<PolledAnswer> answers(static_cast<size_t>(std::max(sensors, 0)));
    for (PolledAnswer& answer : answers) {
        bool first = true;
        // Beside the sensor's own error answer, a result it holds of another
        // request stays what it is when polled again.
        const auto worthAgain = [&] { return answer.error != ErrorCode::WrongEcho && bus.connected(); };
        answer.ok = RepeatReadWhile(worthAgain, CComPortQEL2::LineAttempts, answer.error, [&](int& error) {
            if (!first)
                bus.pollAgain();
            first = false;
            answer.values.clear();
            return bus.poll(error, answer.values);
        });
    }
    return answers;
}

bool CBroadcastPolls::NothingMeasured(const std::vector<PolledAnswer>& answers) const
{
    bool seen = false;
    for (size_t i = 0; i < answers.size(); ++i) {
        const PolledAnswer& answer = answers[i];
        // An answer to another command: the sensor still holds the result
        // of a request before the measuring one.
        if (!answer.ok && answer.error == ErrorCode::WrongEcho) {
            seen = true;
            continue;
        }
        if (!answer.ok || i >= previous_.size() || !previous_[i])
            continue;
        if (answer.values != *previous_[i])
            return false;
        seen = true;
    }
    return seen;
}
