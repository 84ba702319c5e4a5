/*
 * Looks up a control's name in a table built into the code: the control picks the row and the
 * locale's language picks the column. The column number comes from InterfaceLanguages, so the
 * texts of each row must stand in that table's order; swapping two entries there without swapping
 * them here would show the wrong language.
 */
#include "ui/l10n/control_names.h"

#include "ui/l10n/interface_languages.h"

#include <algorithm>
#include <array>

namespace {

// Columns: the interface languages in the order of InterfaceLanguages::all().
constexpr int kLanguages = 6;
using Row = std::array<const char*, kLanguages>;

// No default case, so a compiler that checks enum switches can point out a name without a row. A
// row with too few texts still compiles and leaves null pointers at its end.
Row rowFor(ControlName name) {
    switch (name) {
    case ControlName::ScannedText:
        return {"Scanned text",   "Gescannter Text",   "Texto escaneado",
                "Texte numérisé", "Testo scansionato", "スキャンしたテキスト"};
    case ControlName::ReadAloud:
        return {"Read aloud",        "Vorlesen",           "Leer en voz alta",
                "Lire à voix haute", "Leggi ad alta voce", "読み上げ"};
    case ControlName::PauseReading:
        return {"Pause reading",
                "Vorlesen anhalten",
                "Pausar la lectura",
                "Mettre la lecture en pause",
                "Metti in pausa la lettura",
                "読み上げを一時停止"};
    case ControlName::GettingReady:
        return {"Getting ready to read",     "Vorlesen wird vorbereitet",  "Preparando la lectura",
                "Préparation de la lecture", "Preparazione della lettura", "読み上げの準備中"};
    case ControlName::Copy:
        return {"Copy", "Kopieren", "Copiar", "Copier", "Copia", "コピー"};
    case ControlName::Clear:
        return {"Clear", "Leeren", "Borrar", "Effacer", "Cancella", "クリア"};
    case ControlName::Exporting:
        return {"Exporting…",   "Wird exportiert …",      "Exportando…",
                "Exportation…", "Esportazione in corso…", "エクスポート中…"};
    case ControlName::Back:
        return {"Back", "Zurück", "Atrás", "Retour", "Indietro", "戻る"};
    case ControlName::Search:
        return {"Search", "Suchen", "Buscar", "Rechercher", "Cerca", "検索"};
    case ControlName::Loading:
        return {"Loading…", "Wird geladen …", "Cargando…", "Chargement…", "Caricamento…", "読み込み中…"};
    case ControlName::NothingFound:
        return {"Nothing found",  "Nichts gefunden",  "No se encontró nada",
                "Aucun résultat", "Nessun risultato", "見つかりません"};
    case ControlName::ListEmpty:
        return {"No languages available",   "Keine Sprachen verfügbar",   "No hay idiomas disponibles",
                "Aucune langue disponible", "Nessuna lingua disponibile", "利用できる言語がありません"};
    }
    // Reached only by a value outside the enumerators; the name is then empty in every language.
    return {"", "", "", "", "", ""};
}

// English for a language the interface does not speak.
int column(const QLocale& locale) {
    // indexOf gives -1 for an unknown language, which max lifts to 0, the English column; German
    // gives 1 and stays 1.
    return std::max(InterfaceLanguages::indexOf(locale.language()), 0);
}

} // namespace

QString controlName(ControlName name, const QLocale& locale) {
    // Clear with an Italian locale takes column 4, "Cancella". A seventh interface language
    // without a seventh column here would make at() throw std::out_of_range.
    return QString::fromUtf8(rowFor(name).at(static_cast<size_t>(column(locale))));
}
