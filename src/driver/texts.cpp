#include "driver/texts.h"

#include "console/cp850.h"
// The platform's names for the program and its manual (driver/texts_posix.h, texts_windows.h).
#include ZUQ_PLATFORM_TEXTS

namespace zuq::texts {
namespace {

#define ZUQ_USAGE                                                                  \
    u8"Evalúa expresiones aritméticas en Notación Polaca Inversa (ZUQ)\r\n"          \
    u8"Por ejemplo, para evaluar la expresión algebraica (4+5)/(6+7), teclee:\r\n"   \
    ZUQ_USAGE_EXAMPLE ZUQ_USAGE_RUN

constexpr auto kUsage = cp850::Text(ZUQ_USAGE);
constexpr auto kOptions = cp850::Text(ZUQ_USAGE ZUQ_OPTIONS);

constexpr auto kTitle = cp850::Text(ZUQ_TITLE);

constexpr auto kBanner = cp850::Text(
    ZUQ_TITLE u8"\r\n"
    u8"\r\n"
    u8"- Para obtener ayuda, teclee: HELP\r\n"
    u8"- Para mostrar el stack, teclee: PrSt\r\n"
    u8"- Para emular calculadoras HP, teclee: HPSTACK\r\n"
    u8"- Para terminar, teclee: EXIT o presione Ctrl-C\r\n");

constexpr auto kHelp = cp850::Text(
    ZUQ_TITLE u8"\r\n"
    u8"\r\n"
    u8"ZUQ evalúa con gran rapidez expresiones de punto flotante escritas en Notación\r\n"
    u8"Polaca Inversa, con las mismas operaciones de las calculadoras Hewlett-Packard.\r\n"
    u8"En su forma más simple usa el stack de 8 registros de la unidad de punto\r\n"
    u8"flotante (FPU) del computador; al teclear HPSTACK se activa la emulación del\r\n"
    u8"stack de 4 registros de las calculadoras HP. Por ejemplo, para evaluar la\r\n"
    u8"expresión algebraica (4+5)/(6+7), teclee:\r\n"
    u8"\r\n"
    u8"   4 5 + 6 7 + /\r\n"
    u8"\r\n"
    u8"Resumen de operaciones de Punto Flotante. Modos trigonométricos: RAD, DEG, GRAD\r\n"
    u8"\r\n"
    u8"    Stack: | Carga: | Aritmética:  | Transcendental:  | Conver: | Bessel:\r\n"
    u8"    Dup    | Zero   | + ChS 1/x    | Ln   Sin  HSin   | R->D    | j0\r\n"
    u8"    Xchg   | One    | - Abs x^2    | e^x  Cos  HCos   | D->R    | j1\r\n"
    u8"    RDn    | Pi     | * Sign Sqrt  | Log  Tan  HTan   | R->P    | jn\r\n"
    u8"    RUp    | e      | / Int Fact   | 10^x ASin HASin  | P->R    | y0\r\n"
    u8"    Drop   | Ran#   | Mod Frc Max  | Log2 ACos HACos  | HMS     | y1\r\n"
    u8"    ClSt   | LASTx  | y^x Rnd Min  | 2^x  ATan HATan  | HR      | yn\r\n"
    u8"\r\n"
    u8"Las operaciones aritméticas nunca causan errores: entregan un valor especial.\r\n"
    u8"+-INF=Infinito, -NaN=NoEsNúmero, +-FLW=Stack Over/Under flow, -UND=reg vacío\r\n"
    u8"Use ClSt para cancelar el over/underflow y PrSt para mostrar el stack.\r\n"
    u8"\r\n"
    u8"El Output Buffer recibe los caracteres de salida; PRINT los muestra en pantalla.\r\n"
    u8"OUT  Output X, OUT:\"Output string\", OUT:i:n  Output AlphaReg[i] por n chars.\r\n"
    u8"Formatos para X: ALL, FIX:n, SCI:n, ENG:n, FMT:i  Usa formato en AlphaReg[i].\r\n"
    u8"IN:i:\"string\"  Ingresa la \"string\" en AlphaReg[i].\r\n"
    u8"Por ejemplo:\r\n"
    u8"\r\n"
    u8"   OUT:\"Pi vale \"  Pi FIX:4 OUT  OUT:\" y e vale \"  e ENG:17 OUT  PRINT\r\n"
    u8"\r\n"
    ZUQ_MANUAL_LINE
    u8"\r\n"
    u8"Para terminar, teclee: EXIT o presione Ctrl-C\r\n");

#undef ZUQ_USAGE

}  // namespace

std::string_view Usage() { return kUsage.view(); }
std::string_view UsageWithOptions() { return kOptions.view(); }
std::string_view Banner() { return kBanner.view(); }
std::string_view TitleLine() { return kTitle.view(); }
std::string_view Help() { return kHelp.view(); }

}  // namespace zuq::texts
