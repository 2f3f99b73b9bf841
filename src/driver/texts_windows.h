// The fixed texts that name the program and its manual, as Windows has them: the program file is
// ZUQ.exe and its manual the HTML file beside it. There are no options beyond /? and -?.
#pragma once

#define ZUQ_TITLE u8"ZUQ.exe version 1.0"
#define ZUQ_USAGE_EXAMPLE u8"   ZUQ 4 5 + 6 7 + /\r\n"
#define ZUQ_USAGE_RUN u8"Para obtener ayuda adicional, ejecute ZUQ.exe sin parámetros\r\n"
#define ZUQ_MANUAL_LINE u8"El manual del usuario es el archivo \"Operaciones Aritméticas en ZUQ.html\".\r\n"
#define ZUQ_OPTIONS u8""
