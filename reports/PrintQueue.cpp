#include "reports/PrintQueue.h"

#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "reports/ElementNumbers.h"

#include <QString>

#include <cups/cups.h>

namespace {

// CUPS's printer-state for a queue that holds its jobs.
constexpr int kPrinterStopped = 5;
// How long a print server may take to answer the connection.
constexpr int kConnectMilliseconds = 10000;

// The print server's texts are UTF-8; the program's are its code page.
std::string FromServer(const char* text)
{
    return text ? QStringToAnsi(QString::fromUtf8(text)) : std::string();
}

// What the queue's administrator said when stopping it or setting it to
// refuse jobs.
std::string StateMessage(const char* printerUri)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string message;
    if (response) {
        if (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            message = FromServer(ippGetString(attribute, 0, nullptr));
        ippDelete(response);
    }
    return message;
}

// The print server as the user would name it: its address and port, or the
// path of its local socket.
std::string ServerAddress()
{
    const char* host = cupsServer();
    const std::string name = host ? host : "";
    if (!name.empty() && name.front() == '/')
        return name;
    return name + ":" + IntToStr(ippPort());
}

// A queue the server does not list: the server no longer has it, or there is
// no server to ask (libcups says "not found" for both).
PrintQueueAnswer NotListed()
{
    PrintQueueAnswer answer;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectMilliseconds, nullptr);
    if (http) {
        httpClose(http);
        answer.State = PrintQueueState::Gone;
        return answer;
    }
    // libcups gives no reason of the system for a failed connection.
    answer.State = PrintQueueState::ServerSilent;
    answer.Reason = ServerAddress();
    return answer;
}

} // namespace

PrintQueueAnswer AskPrintQueue(const std::string& name)
{
    // A printer instance ("queue/instance") is a queue of the server too.
    const auto slash = name.find('/');
    const std::string queue = name.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest)
        return NotListed();
    PrintQueueAnswer answer;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (accepting && std::string(accepting) == "false")
        answer.State = PrintQueueState::Refuses;
    else if (state && IntegerField(state, 0) == kPrinterStopped)
        answer.State = PrintQueueState::Stopped;
    if (answer.State != PrintQueueState::Takes)
        if (const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options))
            answer.Reason = StateMessage(uri);
    cupsFreeDests(1, dest);
    return answer;
}

PrintQueueAnswer JobAnswer(const std::string& name)
{
    const ipp_status_t status = cupsLastError();
    if (status < IPP_STATUS_ERROR_BAD_REQUEST)
        return {};
    const std::string serverText = FromServer(cupsLastErrorString());
    // The queue as it is now says best what happened: gone, refusing jobs
    // with its administrator's words, or a server that does not answer.
    const PrintQueueAnswer queue = AskPrintQueue(name);
    if (!queue.TakesJobs())
        return queue;
    PrintQueueAnswer answer;
    // A queue that takes jobs and still refused this one answered why (a
    // quota, a user not allowed). A failure of the client's own (its text
    // the system's, not the server's) is no refusal.
    if (status < IPP_STATUS_ERROR_INTERNAL) {
        answer.State = PrintQueueState::Refuses;
        answer.Reason = serverText;
    } else {
        answer.State = PrintQueueState::NotSent;
    }
    return answer;
}
