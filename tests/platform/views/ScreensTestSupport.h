/*
 * Lets tests see the order of view-controller appearance callbacks. Each LoggingController
 * overrides the load, will/did appear and will/did disappear hooks to append its name plus a fixed
 * suffix, such as "main.willAppear", to a vector. Several controllers can share that one vector
 * through a shared_ptr, so its entries follow the order in which the hooks ran across all of them.
 */
#pragma once
// Screens that write their appearance calls into a shared log, for checking order.

#include "platform/views/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

using CallLog = std::vector<std::string>;

class LoggingController : public ViewController {
public:
    LoggingController(std::string name, std::shared_ptr<CallLog> log) : name_(std::move(name)), log_(std::move(log)) {}
    const std::string& name() const { return name_; }

protected:
    void viewDidLoad() override { log_->push_back(name_ + ".load"); }
    // The animated flag is ignored, so an animated and a plain transition log the same entry.
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

    std::string name_;
    std::shared_ptr<CallLog> log_;
};

} // namespace qm::test
