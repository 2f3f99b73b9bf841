// Rejecting a line: the error numbers and their messages.
#pragma once

#include <cstdint>
#include <string_view>

namespace zuq {

enum class Error : uint8_t {
    None = 0,
    BadNumber = 1,        // "Número incorrecto: "
    BadOperator = 2,      // "Operador inválido: "
    UndefinedKeyword = 3, // "Función indefinida: "
    NoParameters = 4,     // "Función sin parámetros: "
    MissingDelimiter = 5, // "Delimitador de cierre faltante: "
    BadParameter = 6,     // "Parámetro incorrecto: "
    BadParameterList = 7, // "Tipo o número de parámetros incorrecto: "
};

std::string_view ErrorMessage(Error error);

// Writes the message and the offending text [from, to) into the Output Buffer. The caller stops
// compiling the line; its code is never run. Returns false so that callers can write
// `return ReportError(...)`.
bool ReportError(Error error, const uint8_t* from, const uint8_t* to);

// The error reported since the last call (Error::None if none), handed over once: CompileLine
// returns it to the driver, which keeps the exit code.
Error TakeReportedError();

}  // namespace zuq
