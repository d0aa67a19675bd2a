#pragma once

#include "db/DbError.h"

#include <string>

// Runs f and returns the message of the DbError it raises ("" when none).
template <class F>
std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const db::DbError& e) {
        return e.what();
    }
    return "";
}
