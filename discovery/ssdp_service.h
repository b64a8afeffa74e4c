#pragma once

// The device's half of the discovery protocol: a Service announces itself
// with alive and bye-bye notifications and answers searches. The program
// itself never runs it; the console advertiser does.

#include <memory>
#include <string>

#include "discovery/service_finder.h"

namespace ssdp {

class Service {
public:
    // Parses the URL like the finder, builds the three texts once, builds the
    // interface list and opens the listener on `local_address` (its result is
    // kept; see ListenerResult).
    Service(const std::string& url, int max_age_seconds, const ServiceDescription& description, Ipv4 local_address);
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Send the notification from every local address; true when none failed.
    bool SendAliveNotification();
    bool SendByeByeNotification();
    // Answers searches for duration_ms (waits of at most 100 ms); false when a
    // wait failed or a response could not be sent.
    bool AnswerSearches(int duration_ms);

    ServiceDescription Description() const;
    bool operator==(const ServiceDescription& other) const;
    // Every error text in key order, joined; the errors are emptied.
    std::string TakeErrors();
    // Result of the last opening of the listener: 0 open, -1 failed.
    int ListenerResult() const;

    std::string AliveText() const;
    std::string ByeByeText() const;
    std::string ResponseText() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A node of a singly linked list of integers.
struct IntListNode {
    int value = 0;
    IntListNode* next = nullptr;
};

// Writes the letter d to standard output when the list holds the key; true
// when it does.
bool FindIntKey(const IntListNode* head, int key);

}  // namespace ssdp
