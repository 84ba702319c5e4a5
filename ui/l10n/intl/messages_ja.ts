<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name></name>
    <message id="hintText">
        <source>Scanned content is shown here</source>
        <extracomment>Placeholder of the home page&apos;s text area while it is empty</extracomment>
        <translation>スキャンした内容がここに表示されます</translation>
    </message>
    <message id="hint_ble_connected">
        <source>Bluetooth connected</source>
        <extracomment>Toast when the pen has connected</extracomment>
        <translation>Bluetoothが接続されました</translation>
    </message>
    <message id="hint_camera_permission">
        <source>Scanning requires camera permission</source>
        <extracomment>Not shown on the desktop; kept for the pen&apos;s companion apps</extracomment>
        <translation>Scanning requires camera permission</translation>
    </message>
    <message id="hint_clear_success">
        <source>Successfully cleared!</source>
        <extracomment>Toast after the text area was cleared</extracomment>
        <translation>クリアしました！</translation>
    </message>
    <message id="hint_copy_empty">
        <source>Cannot be empty!</source>
        <extracomment>Toast when copy or export finds no text</extracomment>
        <translation>空にすることはできません！</translation>
    </message>
    <message id="hint_copy_success">
        <source>Copy Successfully!</source>
        <extracomment>Toast after the text was copied to the clipboard</extracomment>
        <translation>コピーしました！</translation>
    </message>
    <message id="hint_language_not_support">
        <source>%1 language pack not downloaded</source>
        <extracomment>Not shown on the desktop; %1 is a language name</extracomment>
        <translation>%1言語パックがダウンロードされていません</translation>
    </message>
    <message id="hint_please_turn_on_location">
        <source>Please enable Bluetooth and location permissions</source>
        <extracomment>Not shown on the desktop; kept for the pen&apos;s companion apps</extracomment>
        <translation>Bluetoothと位置情報の権限を有効にしてください</translation>
    </message>
    <message id="hint_spelling_dictionary_missing">
        <source>No spelling dictionary for the scan language. Install %1 to have it checked.</source>
        <extracomment>Toast once per scan language without an installed spelling dictionary; %1 is the Debian package that brings it</extracomment>
        <translation>スキャン言語の辞書がありません。スペルチェックには %1 をインストールしてください。</translation>
    </message>
    <message id="hint_text_restored">
        <source>Restored %1 characters from your last session</source>
        <extracomment>Toast at start when the text of the last session came back; %1 is how many characters</extracomment>
        <translation>前回のセッションから%1文字を復元しました</translation>
    </message>
    <message id="hint_text_not_saved">
        <source>Cannot save the text in %1: it is kept only while the program is open. Export it to keep it.</source>
        <extracomment>Toast when the folder that keeps the scanned text between sessions cannot be written; %1 is the folder</extracomment>
        <translation>%1 にテキストを保存できません。プログラムを閉じると失われます。残すにはエクスポートしてください。</translation>
    </message>
    <message id="hint_typing_incomplete">
        <source>Not fully typed: “%1” stays in the text area.</source>
        <extracomment>Toast when a scanned line could not be typed whole into the window the user works in; %1 is the line&apos;s first words</extracomment>
        <translation>入力しきれませんでした:「%1」はテキスト欄に残っています。</translation>
    </message>
    <message id="hint_typing_unsupported">
        <source>Not typed: this desktop cannot type some characters of “%1”. The line stays in the text area.</source>
        <extracomment>Toast when a scanned line has characters the desktop&apos;s typing method cannot send, so none of it was typed; %1 is the line&apos;s first words</extracomment>
        <translation>入力できませんでした:このデスクトップでは「%1」の一部の文字を入力できません。行はテキスト欄に残っています。</translation>
    </message>
    <message id="hint_typing_no_method">
        <source>This desktop offers no way to type into other windows. Scanned lines stay in the text area.</source>
        <extracomment>Beside the typing switch and as a toast when the desktop gives no way to type into other windows</extracomment>
        <translation>このデスクトップでは他のウィンドウに入力する方法がありません。スキャンした行はテキスト欄に残ります。</translation>
    </message>
    <message id="hint_typing_refused">
        <source>Permission to type into other windows was refused. Scanned lines stay in the text area; switch it on again to be asked again.</source>
        <extracomment>Beside the typing switch and as a toast when the user refused the desktop&apos;s permission to type</extracomment>
        <translation>他のウィンドウへの入力の許可が拒否されました。スキャンした行はテキスト欄に残ります。もう一度オンにすると再度確認されます。</translation>
    </message>
    <message id="hint_typing_needs_permission">
        <source>Allow quillhub under Privacy &amp; Security &gt; Accessibility in the system settings, then switch typing on again. Scanned lines stay in the text area.</source>
        <extracomment>Beside the typing switch on macOS while the accessibility permission is missing</extracomment>
        <translation>システム設定の「プライバシーとセキュリティ」&gt;「アクセシビリティ」で quillhub を許可してから、もう一度オンにしてください。スキャンした行はテキスト欄に残ります。</translation>
    </message>
    <message id="hint_write_failed">
        <source>Write failed, please try again later!</source>
        <extracomment>Toast when an export could not be written</extracomment>
        <translation>書き込みに失敗しました。しばらくしてからもう一度お試しください！</translation>
    </message>
    <message id="hint_write_success">
        <source>Download successful to %1</source>
        <extracomment>Toast after an export was written but could not be opened; %1 is the file&apos;s path</extracomment>
        <translation>%1へのダウンロードに成功しました</translation>
    </message>
    <message id="text_about">
        <source>About</source>
        <extracomment>Title of the about page and its row on the settings page</extracomment>
        <translation>について</translation>
    </message>
    <message id="text_agree">
        <source>Agree</source>
        <extracomment>Button accepting the user agreement (not shown on the desktop)</extracomment>
        <translation>Agree</translation>
    </message>
    <message id="text_agreement_content">
        <source>Thank you for using ORBIWand. We have updated our User Agreement and Privacy Policy to explain more clearly how the application works, which information it processes on your computer and how that information is protected. Before you continue, please take a few minutes to read the 《User Agreement》 and the 《Privacy Policy》 carefully, especially the sections on the use of Bluetooth, the storage of scanned text and exported documents, and your rights as a user. By tapping Agree, you confirm that you have read, understood and accepted both documents in their updated form. If you do not agree, tap Disagree; some functions of the application may then not be available to you. Thank you for your trust.</source>
        <extracomment>Paragraph asking to accept the updated agreements (not shown on the desktop)</extracomment>
        <translation>Thank you for using ORBIWand. We have updated our User Agreement and Privacy Policy to explain more clearly how the application works, which information it processes on your computer and how that information is protected. Before you continue, please take a few minutes to read the 《User Agreement》 and the 《Privacy Policy》 carefully, especially the sections on the use of Bluetooth, the storage of scanned text and exported documents, and your rights as a user. By tapping Agree, you confirm that you have read, understood and accepted both documents in their updated form. If you do not agree, tap Disagree; some functions of the application may then not be available to you. Thank you for your trust.</translation>
    </message>
    <message id="text_agreement_privacy">
        <source>《Privacy Policy》</source>
        <extracomment>Name of the privacy policy as a link in running text</extracomment>
        <translation>《Privacy Policy》</translation>
    </message>
    <message id="text_agreement_title">
        <source>User Agreement and Privacy Policy</source>
        <extracomment>Title of the agreement dialog (not shown on the desktop)</extracomment>
        <translation>User Agreement and Privacy Policy</translation>
    </message>
    <message id="text_agreement_user">
        <source>《User Agreement》</source>
        <extracomment>Name of the user agreement as a link in running text</extracomment>
        <translation>《User Agreement》</translation>
    </message>
    <message id="text_ble_connect">
        <source>Bluetooth connection</source>
        <extracomment>Title of the connection page</extracomment>
        <translation>Bluetooth接続</translation>
    </message>
    <message id="text_ble_connect_failed">
        <source>Bluetooth connection failed, please try again later</source>
        <extracomment>Connection page when the search found no pen</extracomment>
        <translation>Bluetooth接続に失敗しました。しばらくしてからもう一度お試しください</translation>
    </message>
    <message id="text_ble_disconnect">
        <source>Bluetooth disconnected</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Bluetoothが切断されました</translation>
    </message>
    <message id="text_ble_turn_off">
        <source>Please turn on Bluetooth</source>
        <extracomment>Toast when the computer&apos;s Bluetooth is off</extracomment>
        <translation>Bluetoothをオンにしてください</translation>
    </message>
    <message id="text_ble_unavailable">
        <source>Bluetooth unavailable</source>
        <extracomment>Toast when the computer has no usable Bluetooth adapter</extracomment>
        <translation>Bluetoothは利用できません</translation>
    </message>
    <message id="text_cancel">
        <source>cancel</source>
        <extracomment>Button of the speech-speed dialog that closes it unchanged</extracomment>
        <translation>取り消します</translation>
    </message>
    <message id="text_confirm">
        <source>confirm</source>
        <extracomment>Button of the speech-speed dialog that applies the speed</extracomment>
        <translation>確認します</translation>
    </message>
    <message id="text_connect">
        <source>Connect</source>
        <extracomment>Home page button that starts a search for the pen</extracomment>
        <translation>接続</translation>
    </message>
    <message id="text_connected">
        <source>Connected</source>
        <extracomment>Home page link state: the pen is connected</extracomment>
        <translation>接続済み</translation>
    </message>
    <message id="text_copyright">
        <source>Copyright © 2024 ORBIWand. All rights reserved.</source>
        <extracomment>Copyright line on the about page</extracomment>
        <translation>Copyright © 2024 ORBIWand. All rights reserved.</translation>
    </message>
    <message id="text_disagree">
        <source>Disagree</source>
        <extracomment>Button declining the user agreement (not shown on the desktop)</extracomment>
        <translation>Disagree</translation>
    </message>
    <message id="text_disconnect">
        <source>Not connected</source>
        <extracomment>Home page link state: no pen connected</extracomment>
        <translation>接続されていません</translation>
    </message>
    <message id="text_interface_language">
        <source>Interface language</source>
        <extracomment>Title of the interface-language page and its row on the settings page</extracomment>
        <translation>インターフェース言語</translation>
    </message>
    <message id="text_key_back">
        <source>Close the page and go back</source>
        <extracomment>Keyboard shortcuts window: the key that closes the page on top (Escape)</extracomment>
        <translation>ページを閉じて戻る</translation>
    </message>
    <message id="text_key_larger_text">
        <source>Larger text</source>
        <extracomment>Keyboard shortcuts window: the key that makes the text area&apos;s text larger</extracomment>
        <translation>文字を大きく</translation>
    </message>
    <message id="text_key_normal_text">
        <source>Normal text size</source>
        <extracomment>Keyboard shortcuts window: the key that brings the text area&apos;s text back to its normal size</extracomment>
        <translation>文字を標準の大きさに</translation>
    </message>
    <message id="text_key_read_pause">
        <source>Read aloud or pause</source>
        <extracomment>Keyboard shortcuts window: what the read key does</extracomment>
        <translation>読み上げ／一時停止</translation>
    </message>
    <message id="text_key_smaller_text">
        <source>Smaller text</source>
        <extracomment>Keyboard shortcuts window: the key that makes the text area&apos;s text smaller</extracomment>
        <translation>文字を小さく</translation>
    </message>
    <message id="text_key_stop">
        <source>Stop reading</source>
        <extracomment>Keyboard shortcuts window: the key that stops reading aloud</extracomment>
        <translation>読み上げを停止</translation>
    </message>
    <message id="text_keyboard_shortcuts">
        <source>Keyboard shortcuts</source>
        <extracomment>Title of the window that lists the program&apos;s keys</extracomment>
        <translation>キーボードショートカット</translation>
    </message>
    <message id="text_line_per_scan">
        <source>Each scanned line on its own line</source>
        <extracomment>Switch on the settings page: each line the pen sends starts a new line instead of being joined to the one before</extracomment>
        <translation>スキャンした行ごとに改行する</translation>
    </message>
    <message id="text_next_sentence">
        <source>Next sentence</source>
        <extracomment>Button beside the read button: reading goes on with the next sentence; its screen-reader name and tooltip</extracomment>
        <translation>次の文</translation>
    </message>
    <message id="text_pdf">
        <source>PDF</source>
        <extracomment>Export bar button: PDF document</extracomment>
        <translation>PDF</translation>
    </message>
    <message id="text_previous_sentence">
        <source>Previous sentence</source>
        <extracomment>Button beside the read button: reading goes back to the sentence before; its screen-reader name and tooltip</extracomment>
        <translation>前の文</translation>
    </message>
    <message id="text_reading">
        <source>Reading</source>
        <extracomment>Heading of the settings page&apos;s section about how the text area shows the text</extracomment>
        <translation>読みやすさ</translation>
    </message>
    <message id="text_reading_text_size">
        <source>Text size</source>
        <extracomment>Reading section: the size of the text in the text area, in percent</extracomment>
        <translation>文字の大きさ</translation>
    </message>
    <message id="text_reading_line_spacing">
        <source>Line spacing</source>
        <extracomment>Reading section: the distance between the lines of the text area</extracomment>
        <translation>行間</translation>
    </message>
    <message id="text_reading_letter_spacing">
        <source>Letter spacing</source>
        <extracomment>Reading section: the distance between the letters of the text area</extracomment>
        <translation>文字間隔</translation>
    </message>
    <message id="text_reading_font">
        <source>Font</source>
        <extracomment>Reading section: the font of the text area</extracomment>
        <translation>フォント</translation>
    </message>
    <message id="text_reading_font_interface">
        <source>Interface font</source>
        <extracomment>Reading section, font choice: the font the rest of the program uses</extracomment>
        <translation>画面のフォント</translation>
    </message>
    <message id="text_reading_font_dyslexia">
        <source>Dyslexia-friendly (OpenDyslexic)</source>
        <extracomment>Reading section, font choice: the dyslexia-friendly font shipped with the program</extracomment>
        <translation>ディスレクシア向け (OpenDyslexic)</translation>
    </message>
    <message id="text_reading_tint">
        <source>Background</source>
        <extracomment>Reading section: the colour behind the text of the text area</extracomment>
        <translation>背景</translation>
    </message>
    <message id="text_reading_tint_none">
        <source>White</source>
        <extracomment>Reading section, background choice: no tint</extracomment>
        <translation>白</translation>
    </message>
    <message id="text_reading_tint_cream">
        <source>Cream</source>
        <extracomment>Reading section, background choice: a pale cream tint</extracomment>
        <translation>クリーム色</translation>
    </message>
    <message id="text_reading_tint_blue">
        <source>Blue</source>
        <extracomment>Reading section, background choice: a pale blue tint</extracomment>
        <translation>青</translation>
    </message>
    <message id="text_reading_tint_green">
        <source>Green</source>
        <extracomment>Reading section, background choice: a pale green tint</extracomment>
        <translation>緑</translation>
    </message>
    <message id="text_reading_tint_rose">
        <source>Rose</source>
        <extracomment>Reading section, background choice: a pale rose tint</extracomment>
        <translation>ピンク</translation>
    </message>
    <message id="text_reading_line">
        <source>Reading line: dim the other lines while reading aloud</source>
        <extracomment>Reading section: switch that dims every line of the text area but the one being read aloud</extracomment>
        <translation>読み上げ行：読み上げ中はほかの行を薄く表示</translation>
    </message>
    <message id="text_read_voice">
        <source>Read voice:</source>
        <extracomment>Home page label in front of the chosen read voice</extracomment>
        <translation>読み上げ音声:</translation>
    </message>
    <message id="text_scan_for_pc">
        <source>1. Turn on the Bluetooth of the scanner.
2. Turn on the scanner ORBIWand Connect to enter the pairing state.
3. Turn on the Bluetooth of this computer.
4. Return to ORBIWand and execute the connection procedure again.</source>
        <extracomment>Steps shown on the connection page when no pen was found; one step per line</extracomment>
        <translation>1. スキャナーのBluetoothをオンにします。
2. スキャナーORBIWand Connectの電源を入れ、ペアリング状態にします。
3. このコンピューターのBluetoothをオンにします。
4. ORBIWandに戻り、もう一度接続手順を実行します。</translation>
    </message>
    <message id="text_scan_for_phone">
        <source>1. Turn on the Bluetooth of the scanner.
2. Turn on the scanner ORBIWand Connect to enter the pairing state.
3. Turn on the Bluetooth of the mobile phone.
4. Enter the mobile phone settings, open the ORBIWand Connect application, and turn on Bluetooth authorization.
5. Return to ORBIWand Connect and execute the connection procedure again.</source>
        <extracomment>Steps for the phone apps (not shown on the desktop); one step per line</extracomment>
        <translation>1. スキャナーのBluetoothをオンにします。
2. スキャナーORBIWand Connectの電源を入れ、ペアリング状態にします。
3. 携帯電話のBluetoothをオンにします。
4. 携帯電話の設定を開き、ORBIWand Connectアプリを選んでBluetoothの使用を許可します。
5. ORBIWand Connectに戻り、もう一度接続手順を実行します。</translation>
    </message>
    <message id="text_scan_language">
        <source>Scan language:</source>
        <extracomment>Home page label in front of the chosen scan language</extracomment>
        <translation>スキャン言語:</translation>
    </message>
    <message id="text_scan_qr_code">
        <source>Align the camera with a barcode</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Align the camera with a barcode</translation>
    </message>
    <message id="text_scan_scanpan">
        <source>Searching for nearby scanners...</source>
        <extracomment>Connection page while the search for the pen runs</extracomment>
        <translation>近くのスキャナーを検索しています...</translation>
    </message>
    <message id="text_select_language">
        <source>Select language</source>
        <extracomment>Title of the scan-language and read-voice list page</extracomment>
        <translation>言語を選択する</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <extracomment>Title of the settings page</extracomment>
        <translation>設定</translation>
    </message>
    <message id="text_speak_each_line">
        <source>Speak each new line</source>
        <extracomment>The home page&apos;s switch that reads each scanned line aloud as soon as it arrives; also its screen-reader name</extracomment>
        <translation>新しい行を読み上げる</translation>
    </message>
    <message id="text_speech_speed">
        <source>Speech speed control</source>
        <extracomment>Title of the speech-speed dialog</extracomment>
        <translation>読み上げ速度の調整</translation>
    </message>
    <message id="text_spell_check">
        <source>Check spelling</source>
        <extracomment>Switch on the settings page that turns the spelling check of the text area on or off</extracomment>
        <translation>スペルチェック</translation>
    </message>
    <message id="text_spelling_add">
        <source>Add to dictionary</source>
        <extracomment>Text area context menu over an unknown word: keeps the word in the user&apos;s own dictionary</extracomment>
        <translation>辞書に追加</translation>
    </message>
    <message id="text_spelling_ignore">
        <source>Ignore</source>
        <extracomment>Text area context menu over an unknown word: no longer marks it until the program ends</extracomment>
        <translation>無視</translation>
    </message>
    <message id="text_spelling_next">
        <source>Next unknown word</source>
        <extracomment>Text area context menu: selects the next word the dictionary does not know (also F7)</extracomment>
        <translation>次の不明な単語</translation>
    </message>
    <message id="text_spelling_no_suggestions">
        <source>No suggestions</source>
        <extracomment>Text area context menu over an unknown word the dictionary has no correction for</extracomment>
        <translation>候補なし</translation>
    </message>
    <message id="text_txt">
        <source>txt</source>
        <extracomment>Export bar button: plain-text file</extracomment>
        <translation>txt</translation>
    </message>
    <message id="text_type_into_windows">
        <source>Type into other windows</source>
        <extracomment>The home page&apos;s switch that types each scanned line into the window the user works in; also its tooltip</extracomment>
        <translation>他のウィンドウに入力</translation>
    </message>
    <message id="text_type_after_line">
        <source>After each typed line</source>
        <extracomment>Label of the choice of what is typed after each line</extracomment>
        <translation>入力した行の後</translation>
    </message>
    <message id="text_type_after_space">
        <source>A space</source>
        <extracomment>Typed after each line: one space (as the text area does)</extracomment>
        <translation>スペース</translation>
    </message>
    <message id="text_type_after_new_line">
        <source>A new line</source>
        <extracomment>Typed after each line: the Enter key</extracomment>
        <translation>改行</translation>
    </message>
    <message id="text_type_after_nothing">
        <source>Nothing</source>
        <extracomment>Typed after each line: nothing</extracomment>
        <translation>なし</translation>
    </message>
    <message id="text_typing_status">
        <source>Typing into the active window</source>
        <extracomment>Status band while each scanned line is typed into the window the user works in</extracomment>
        <translation>アクティブなウィンドウに入力中</translation>
    </message>
    <message id="text_url">
        <source>https://www.orbiwand.com/</source>
        <extracomment>The maker&apos;s website address on the about page; the same in every language</extracomment>
        <translation>https://www.orbiwand.com/</translation>
    </message>
    <message id="text_user_agreement">
        <source>User Agreement</source>
        <extracomment>Link at the bottom of the about page</extracomment>
        <translation>ユーザー規約</translation>
    </message>
    <message id="text_user_policy">
        <source>Privacy Policy</source>
        <extracomment>Link at the bottom of the about page</extracomment>
        <translation>プライバシーポリシー</translation>
    </message>
    <message id="text_version">
        <source>Version%1</source>
        <extracomment>Version line of the about page; %1 is the version, such as 1.0.0</extracomment>
        <translation>バージョン%1</translation>
    </message>
    <message id="text_word">
        <source>Word</source>
        <extracomment>Export bar button: document for word processors (RTF)</extracomment>
        <translation>Word</translation>
    </message>
    <message id="title_app_name">
        <source>ORBIWand</source>
        <extracomment>Product name on the about page</extracomment>
        <translation>ORBIWand</translation>
    </message>
    <message id="title_scan_qr_code">
        <source>Scan the code</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Scan the code</translation>
    </message>
</context>
</TS>
