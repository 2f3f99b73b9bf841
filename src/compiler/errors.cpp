#include "compiler/errors.h"

#include <utility>

#include "console/cp850.h"
#include "output/output_buffer.h"

namespace zuq {
namespace {

constexpr auto kBadNumber = cp850::Text(u8"Número incorrecto: ");
constexpr auto kBadOperator = cp850::Text(u8"Operador inválido: ");
constexpr auto kUndefined = cp850::Text(u8"Función indefinida: ");
constexpr auto kNoParameters = cp850::Text(u8"Función sin parámetros: ");
constexpr auto kMissingDelimiter = cp850::Text(u8"Delimitador de cierre faltante: ");
constexpr auto kBadParameter = cp850::Text(u8"Parámetro incorrecto: ");
constexpr auto kBadParameterList = cp850::Text(u8"Tipo o número de parámetros incorrecto: ");

constexpr std::string_view kMessages[] = {
    {}, kBadNumber.view(), kBadOperator.view(), kUndefined.view(), kNoParameters.view(),
    kMissingDelimiter.view(), kBadParameter.view(), kBadParameterList.view(),
};

Error gReported = Error::None;

}  // namespace

std::string_view ErrorMessage(Error error) { return kMessages[static_cast<int>(error)]; }

bool ReportError(Error error, const uint8_t* from, const uint8_t* to) {
    gReported = error;
    Output().replaceWith(ErrorMessage(error), from, static_cast<size_t>(to - from));
    return false;
}

Error TakeReportedError() { return std::exchange(gReported, Error::None); }

}  // namespace zuq
