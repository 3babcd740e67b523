#pragma once
// One measurement of the sensors of a bus: a measuring request that every
// sensor hears and none answers, then one poll per sensor, each answered by
// that sensor's result of the measurement. A sensor keeps its result until
// it hears the next measuring request, so polling it again only reads the
// same result: a poll whose answer is lost or spoiled on the line is sent
// again. A measuring request the sensors did not hear leaves them answering
// their previous results, which no answer marks as old; when no sensor's
// answer shows a new measurement, the sensors are made to measure once more.
// Runs on the window thread; the commands keep the windows alive.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A polled sensor's answer: its values, or the code of the last failed
// attempt.
struct PolledAnswer {
    bool ok = false;
    int error = 0;
    std::vector<int32_t> values;
};

// The commands of one measurement on a bus.
struct BusCommands {
    // Sends the measuring request every sensor hears; the polls follow.
    std::function<void()> measure;
    // Polls the next sensor (the same again after pollAgain).
    std::function<bool(int& error, std::vector<int32_t>& values)> poll;
    // The sensor polled last is polled once more by the next poll.
    std::function<void()> pollAgain;
    // Whether the port can still carry a request (a closed one cannot).
    std::function<bool()> connected;
};

class CBroadcastPolls {
public:
    // The answers of the sensors of one measurement, in the order polled.
    std::vector<PolledAnswer> Measure(int sensors, const BusCommands& bus);
    // A new recording: no answer of an earlier measurement is known.
    void Forget() { previous_.clear(); }

private:
    std::vector<PolledAnswer> PollAll(int sensors, const BusCommands& bus) const;
    // No answer shows that the sensors measured anew: every sensor whose
    // previous answer is known and that answered gave it again, or answers
    // belonged to another command, and at least one of those was seen.
    bool NothingMeasured(const std::vector<PolledAnswer>& answers) const;

    // Each sensor's answer of the last measurement; none where its poll
    // failed.
    std::vector<std::optional<std::vector<int32_t>>> previous_;
};
