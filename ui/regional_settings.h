// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>

#include <optional>

namespace ui {

// The clock and the user's regional settings as the pages see them: the system's, unless a test
// put fixed ones in force.
QLocale regionalSettings();
QDateTime now();

// Puts other regional settings in force for as long as it lives.
class ScopedRegionalSettings
{
public:
    explicit ScopedRegionalSettings(const QLocale& replacement);
    ~ScopedRegionalSettings();
    ScopedRegionalSettings(const ScopedRegionalSettings&) = delete;
    ScopedRegionalSettings& operator=(const ScopedRegionalSettings&) = delete;

private:
    std::optional<QLocale> previous_;
};

// Stops the clock at a moment for as long as it lives.
class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime& moment);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::optional<QDateTime> previous_;
};

} // namespace ui
