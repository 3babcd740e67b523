#include "reports/PrintQueue.h"

#include "platform/Cp1252.h"

#include <QString>

#include <cups/cups.h>

namespace {

// The print server's texts are UTF-8; the program's are its code page.
std::string FromServer(const char* text)
{
    return text ? QStringToAnsi(QString::fromUtf8(text)) : std::string();
}

// What the queue's administrator said when setting it to refuse jobs.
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

} // namespace

PrintQueueAnswer AskPrintQueue(const std::string& name)
{
    PrintQueueAnswer answer;
    // A printer instance ("queue/instance") is a queue of the server too.
    const auto slash = name.find('/');
    const std::string queue = name.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest)
        return answer;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && std::string(accepting) == "false") {
        answer.Refused = true;
        if (const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options))
            answer.Reason = StateMessage(uri);
    }
    cupsFreeDests(1, dest);
    return answer;
}

PrintQueueAnswer LastJobRefused()
{
    PrintQueueAnswer answer;
    if (cupsLastError() < IPP_STATUS_ERROR_BAD_REQUEST)
        return answer;
    answer.Refused = true;
    answer.Reason = FromServer(cupsLastErrorString());
    return answer;
}
