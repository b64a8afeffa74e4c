#pragma once

// GoogleTest helpers for namespace tests.

#include <gtest/gtest.h>

#include "tests/fakes/netns/netns_fixture.h"

// Ends the test when `ptr` is null: skipped, or failed under CI=true.
// Usable in TEST bodies and in a fixture's SetUp.
#define RIGSET_NETNS_REQUIRE(ptr, error)                                \
    if (!(ptr)) {                                                       \
        if (::netns_fixture::NamespaceRequired()) {                     \
            FAIL() << "cannot make a network namespace: " << (error);   \
        }                                                               \
        GTEST_SKIP() << "cannot make a network namespace: " << (error); \
    }

// Makes `var` (a std::unique_ptr) with `make(&error)`, then as above.
#define RIGSET_NETNS_OR_SKIP(var, make) \
    std::string var##_error;            \
    auto var = make(&var##_error);      \
    RIGSET_NETNS_REQUIRE(var, var##_error)
