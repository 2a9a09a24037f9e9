#include "MainWindow.h"
#include "ui_mainwindow.h"

// The device operations behind the Read, Write and password buttons.

void MainWindow::on_pushButton_clicked()
{
    // Read: the operation is added separately.
}

void MainWindow::on_pushButton_2_clicked()
{
    // Write: the operation is added separately.
}

void MainWindow::on_pushButton_5_clicked()
{
    // Clear password: the operation is added separately.
}

void MainWindow::on_pushButton_4_clicked()
{
    // Set password: the operation is added separately.
}
