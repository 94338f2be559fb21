<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ko_KR">
<context>
    <name>MovieFile</name>
    <message>
        <source>the file is too short to be a Flash movie</source>
        <translation>파일이 너무 짧아 플래시 무비가 아닙니다</translation>
    </message>
    <message>
        <source>the compressed movie is damaged</source>
        <translation>압축된 무비가 손상되었습니다</translation>
    </message>
    <message>
        <source>the file is not a Flash movie</source>
        <translation>플래시 무비 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the movie does not exist</source>
        <translation>무비 파일이 없습니다</translation>
    </message>
    <message>
        <source>the movie cannot be read: </source>
        <translation>무비 파일을 읽을 수 없습니다: </translation>
    </message>
</context>
<context>
    <name>RufflePlayer</name>
    <message>
        <source>Loading the book…</source>
        <translation>책을 여는 중…</translation>
    </message>
    <message>
        <source>The player's files are missing from %1: %2</source>
        <translation>플레이어 파일이 %1에 없습니다: %2</translation>
    </message>
    <message>
        <source>Cannot play the movie %1: %2</source>
        <translation>무비 %1을(를) 재생할 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>Usage: qorv-viewer [BOOK] [-pPAGE]
       qorv-viewer -p MOVIE
Shows an e-book whose pages are Flash movies.

BOOK is the book's start movie (Book.swf), the Windows program it came with (Book.exe,
played from Book.swf beside it) or a folder that holds one book; letter case does not
matter. Without a book the viewer shows its bookshelf: the books on the sticks and
discs plugged in and the books opened before. A book beside the viewer's own program
(named like it, with .swf) always opens, and BOOK is then handed to it.

  -pPAGE      the page the book begins with
  -p MOVIE    start MOVIE (beside the program, or an absolute path) instead
  --trace     print the movies' trace() output and the player's warnings on
              standard error (also QORV_TRACE=1)
  --offline   keep the book off the network: its links to the web and to mail
              and its reads of the web are refused (also QORV_OFFLINE=1)
  --help      show this help and exit
  --version   show the version and exit

QT_LOGGING_RULES="qorv.*.debug=true" logs what the player, file copies, recording and
pop-up windows do.
</source>
        <translation>사용법: qorv-viewer [책] [-p쪽]
       qorv-viewer -p 무비
페이지가 플래시 무비로 된 전자책을 보여 줍니다.

책은 책의 시작 무비(Book.swf), 책과 함께 온 Windows 실행 파일(Book.exe, 옆에 있는
Book.swf를 재생합니다) 또는 책 하나가 든 폴더입니다. 대소문자는 구별하지 않습니다.
책을 주지 않으면 책장을 보여 줍니다. 책장에는 꽂혀 있는 USB 메모리와 디스크의 책과
전에 연 책이 있습니다. 뷰어 실행 파일 옆에 같은 이름의 .swf 책이 있으면 항상 그 책이
열리고, 책 인수는 그 책에 그대로 전달됩니다.

  -p쪽        책이 시작할 쪽
  -p 무비     대신 무비를 시작 (실행 파일 옆 또는 절대 경로)
  --trace     무비의 trace() 출력과 플레이어의 경고를 표준 오류로 내보냄
              (QORV_TRACE=1 도 같음)
  --offline   책이 네트워크를 쓰지 못하게 함: 웹과 메일로 가는 링크와 웹에서
              읽기를 거절함 (QORV_OFFLINE=1 도 같음)
  --help      이 도움말을 보이고 끝냄
  --version   버전을 보이고 끝냄

QT_LOGGING_RULES="qorv.*.debug=true" 이면 플레이어, 파일 복사, 녹음, 팝업 창의
동작을 기록합니다.
</translation>
    </message>
    <message>
        <source>Open a book</source>
        <translation>책 열기</translation>
    </message>
    <message>
        <source>Books (*.swf *.SWF *.exe *.EXE)</source>
        <translation>책 (*.swf *.SWF *.exe *.EXE)</translation>
    </message>
    <message>
        <source>Flash movies (*.swf *.SWF)</source>
        <translation>플래시 무비 (*.swf *.SWF)</translation>
    </message>
    <message>
        <source>Book programs (*.exe *.EXE)</source>
        <translation>책 실행 파일 (*.exe *.EXE)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>모든 파일 (*)</translation>
    </message>
    <message>
        <source>No book was found at %1.

Open a book's start movie (.swf), the Windows program it came with (.exe) or the folder that holds it.</source>
        <translation>%1에서 책을 찾을 수 없습니다.

책의 시작 무비(.swf), 책과 함께 온 Windows 실행 파일(.exe) 또는 책이 든 폴더를 여십시오.</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 QORV maintainers
License GPLv3+: GNU GPL version 3 or later &lt;https://gnu.org/licenses/gpl.html&gt;.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
The movies play in Ruffle, licensed under MIT or Apache-2.0.
</source>
        <translation>Copyright (C) 2026 QORV maintainers
라이선스 GPLv3+: GNU GPL 버전 3 또는 그 이후 버전 &lt;https://gnu.org/licenses/gpl.html&gt;.
이 프로그램은 자유 소프트웨어입니다. 자유롭게 고치고 다시 배포할 수 있습니다.
법이 허용하는 한도에서 어떠한 보증도 없습니다.
무비는 MIT 또는 Apache-2.0 라이선스인 Ruffle로 재생됩니다.
</translation>
    </message>
</context>
<context>
    <name>BookshelfWindow</name>
    <message>
        <source>Bookshelf - QORV EBook Viewer</source>
        <translation>책장 - QORV EBook Viewer</translation>
    </message>
    <message>
        <source>Looking for it…</source>
        <translation>찾는 중…</translation>
    </message>
    <message>
        <source>Choose a book to read.</source>
        <translation>읽을 책을 고르세요.</translation>
    </message>
    <message>
        <source>Books</source>
        <translation>책 목록</translation>
    </message>
    <message>
        <source>No books yet. Plug in the stick or disc that holds a book, or open another book.</source>
        <translation>아직 책이 없습니다. 책이 든 USB 메모리나 디스크를 꽂거나 다른 책을 여세요.</translation>
    </message>
    <message>
        <source>Open another book…</source>
        <translation>다른 책 열기…</translation>
    </message>
    <message>
        <source>Take off the list</source>
        <translation>목록에서 빼기</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>목록 지우기</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Not plugged in</source>
        <translation>연결되어 있지 않음</translation>
    </message>
</context>
<context>
    <name>PagePrinter</name>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>No printer is set up on this computer, or the printing system is not running.</source>
        <translation>이 컴퓨터에 설정된 프린터가 없거나 인쇄 시스템이 실행되고 있지 않습니다.</translation>
    </message>
    <message>
        <source>The page could not be printed: the printer %1 could not be reached.</source>
        <translation>페이지를 인쇄하지 못했습니다: 프린터 %1에 연결할 수 없습니다.</translation>
    </message>
    <message>
        <source>The page could not be printed: the printing system did not take the job.</source>
        <translation>페이지를 인쇄하지 못했습니다: 인쇄 시스템이 작업을 받지 않았습니다.</translation>
    </message>
</context>
</TS>