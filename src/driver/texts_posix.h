// The fixed texts that name the program, its manual and its options, as Linux has them: the
// program is `zuq`, its manual a man page, and it takes a few options of a Unix tool.
#pragma once

#define ZUQ_TITLE u8"zuq version 1.0"
#define ZUQ_USAGE_EXAMPLE u8"   zuq 4 5 + 6 7 + /\r\n"
#define ZUQ_USAGE_RUN u8"Para obtener ayuda adicional, ejecute zuq sin parámetros\r\n"
#define ZUQ_MANUAL_LINE u8"El manual del usuario es la página de manual: man zuq\r\n"
#define ZUQ_OPTIONS                                                                              \
    u8"\r\n"                                                                                     \
    u8"Opciones (solo como primer argumento):\r\n"                                               \
    u8"   -f ARCHIVO, --file ARCHIVO  ejecuta las líneas de ARCHIVO (- es la entrada estándar)\r\n" \
    u8"                               sin banner ni indicador; salta una primera línea #!\r\n"   \
    u8"   -q, --quiet                 lee la entrada estándar sin banner ni indicador\r\n"       \
    u8"   -h, --help                  muestra este texto\r\n"                                    \
    u8"   --version                   muestra la versión\r\n"                                    \
    u8"\r\n"                                                                                     \
    u8"El manual: man zuq\r\n"
