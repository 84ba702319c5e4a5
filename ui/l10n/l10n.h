#pragma once

#include "ui/base/app_export.h"
#include "ui/l10n/localization_delegate.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
class AppLocalizationDelegate;

// The interface texts in the interface language, one getter per message key,
// named as the key. The texts live in the Qt Linguist catalogues
// ui/l10n/intl/messages_<code>.ts (id-based: each getter asks qtTrId for
// its key; the //% line beside it is the English text lupdate writes into the
// catalogues). A key that the catalogue of the interface language lacks reads
// in English.
//
// S carries no state: copies are free, and every copy answers in the locale of
// the last load. Screens take it from their context, S::of(this); code without
// a widget uses S::current(). A widget that shows these texts sets them again
// in changeEvent() on QEvent::LanguageChange, which every open widget receives
// after a load of another language (see MessagesAll::setDefaultLocale).
class APP_EXPORT S {
public:
    // Registers the catalogue of `locale` (region ignored when no catalogue has
    // it), makes it the one texts are looked up in, and returns the new S. All
    // of it has happened when this returns. A locale without a catalogue makes
    // every getter answer in English.
    static S load(const QLocale& locale);
    // The S of the last load. Before any load the texts are English.
    static S current();
    // The S of the application root `context` is shown in. Outside any root
    // (a widget not yet placed) this is S::current() as well.
    static S of(const QWidget* context);
    // The same, or nothing when `context` is not inside an application root.
    static std::optional<S> maybeOf(const QWidget* context);
    // A new delegate that loads S for the root's locale.
    static std::unique_ptr<AppLocalizationDelegate> delegate();

    // The locale name a load uses: the language code, with "_" and the region
    // when the locale names one beyond its language's default (de, de_CH).
    static QString localeName(const QLocale& locale);

    QString hintText() const;
    QString hint_ble_connected() const;
    QString hint_camera_permission() const;
    QString hint_clear_success() const;
    QString hint_copy_empty() const;
    QString hint_copy_success() const;
    QString hint_language_not_support(const QString& name) const;
    QString hint_please_turn_on_location() const;
    QString hint_spelling_dictionary_missing(const QString& package) const;
    QString hint_text_restored(const QString& count) const;
    QString hint_text_not_saved(const QString& folder) const;
    QString hint_typing_incomplete(const QString& words) const;
    QString hint_typing_unsupported(const QString& words) const;
    QString hint_typing_no_method() const;
    QString hint_typing_refused() const;
    QString hint_typing_needs_permission() const;
    QString hint_write_failed() const;
    QString hint_write_success(const QString& path) const;
    QString text_about() const;
    QString text_agree() const;
    QString text_agreement_content() const;
    QString text_agreement_privacy() const;
    QString text_agreement_title() const;
    QString text_agreement_user() const;
    QString text_ble_connect() const;
    QString text_ble_connect_failed() const;
    QString text_ble_disconnect() const;
    QString text_ble_turn_off() const;
    QString text_ble_unavailable() const;
    QString text_cancel() const;
    QString text_confirm() const;
    QString text_connect() const;
    QString text_connected() const;
    QString text_copyright() const;
    QString text_disagree() const;
    QString text_disconnect() const;
    QString text_interface_language() const;
    QString text_line_per_scan() const;
    QString text_pdf() const;
    QString text_read_voice() const;
    QString text_reading() const;
    QString text_reading_text_size() const;
    QString text_reading_line_spacing() const;
    QString text_reading_letter_spacing() const;
    QString text_reading_font() const;
    QString text_reading_font_interface() const;
    QString text_reading_font_dyslexia() const;
    QString text_reading_tint() const;
    QString text_reading_tint_none() const;
    QString text_reading_tint_cream() const;
    QString text_reading_tint_blue() const;
    QString text_reading_tint_green() const;
    QString text_reading_tint_rose() const;
    QString text_reading_line() const;
    QString text_scan_for_pc() const;
    QString text_scan_for_phone() const;
    QString text_scan_language() const;
    QString text_scan_qr_code() const;
    QString text_scan_scanpan() const;
    QString text_select_language() const;
    QString text_settings() const;
    QString text_speech_speed() const;
    QString text_spell_check() const;
    QString text_spelling_add() const;
    QString text_spelling_ignore() const;
    QString text_spelling_next() const;
    QString text_spelling_no_suggestions() const;
    QString text_txt() const;
    QString text_speak_each_line() const;
    QString text_previous_sentence() const;
    QString text_next_sentence() const;
    QString text_keyboard_shortcuts() const;
    QString text_key_read_pause() const;
    QString text_key_stop() const;
    QString text_key_larger_text() const;
    QString text_key_smaller_text() const;
    QString text_key_normal_text() const;
    QString text_key_back() const;
    QString text_type_into_windows() const;
    QString text_type_after_line() const;
    QString text_type_after_space() const;
    QString text_type_after_new_line() const;
    QString text_type_after_nothing() const;
    QString text_typing_status() const;
    QString text_url() const;
    QString text_user_agreement() const;
    QString text_user_policy() const;
    QString text_version(const QString& version) const;
    QString text_word() const;
    QString title_app_name() const;
    QString title_scan_qr_code() const;
};

// Tells the application root which interface languages exist and loads S for
// the root's locale.
class APP_EXPORT AppLocalizationDelegate : public LocalizationDelegate {
public:
    // en, de, es, fr, it, ja, in this order, each a language without a region.
    static QList<QLocale> supportedLocales();

    // True when the locale's language is one of supportedLocales(); the region does not count.
    bool isSupported(const QLocale& locale) const override { return _isSupported(locale); }
    void load(const QLocale& locale) override;
    bool shouldReload() const override { return false; }

private:
    static bool _isSupported(const QLocale& locale);
};
